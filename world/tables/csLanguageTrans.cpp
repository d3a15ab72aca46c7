/*
 * Loads pairs of key and text and answers lookups and name tests from them. Each lookup first
 * calls LoadCsvTable, which returns at once after a successful load. A CSVReadError passes through
 * GetTransLang to its caller, whereas NameContains catches it and treats the key as untranslated.
 */
#include "world/tables/csLanguageTrans.hpp"

#include "framework/logging/Logs.hpp"
#include "world/content/GameConfig.hpp"
#include "world/tables/CSVReader.hpp"

namespace zarvo {

void csLanguageTrans::Start() { LoadCsvTable(); }

void csLanguageTrans::LoadCsvTable() {
    if (loaded_) return;
    const CSVReader::Table table = CSVReader::Read(Resource);
    data_.clear();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto& row = table[i];
        const auto id = row.find("id");
        const auto korean = row.find("korean");
        if (id == row.end() || korean == row.end()) {
            Logs::Warn("Translation row " + std::to_string(i + 1) + " of " + std::string(Resource) +
                       " has no id or korean cell; left out");
            continue;
        }
        data_.try_emplace(id->second, korean->second);  // the first row of a key wins
    }
    // Set last, so that an exception from Read leaves it false and the next lookup reads again.
    loaded_ = true;
}

std::string csLanguageTrans::GetTransLang(std::string_view sid) {
    LoadCsvTable();
    auto it = data_.find(sid);
    return it != data_.end() ? it->second : std::string();
}

bool csLanguageTrans::NameContains(std::string_view name, std::string_view key) {
    std::string word;
    try {
        word = GetTransLang(key);
    } catch (const CSVReadError&) {
        word.clear();  // logged by the reader
    }
    // An empty word must stop here: find succeeds at position 0 for an empty string, so every name
    // would match.
    if (word.empty()) {
        if (reportedMissing_.try_emplace(std::string(key), true).second)
            Logs::Error("Content error: no translation of " + std::string(key) + " in " + std::string(Resource));
        return false;
    }
    return name.find(word) != std::string_view::npos;
}

csLanguageTrans& csLanguageTrans::Shared() {
    // Looked up on each call, so the result can change from the local instance to the component
    // once the configuration object exists. The two hold separate data.
    if (GameConfig* config = GameConfig::Instance())
        if (auto* table = config->GetComponent<csLanguageTrans>()) return *table;
    static csLanguageTrans own;
    return own;
}

}  // namespace zarvo
