/*
 * Looks up the Korean text for a key in a table read from a CSV resource. Loading is lazy: Start
 * and every lookup go through LoadCsvTable, so a lookup made before Start still finds the data,
 * and once loaded_ is set later calls return at once.
 */
#include "world/csLanguageTrans.hpp"

#include "framework/logging/Logs.hpp"
#include "world/CSVReader.hpp"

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
            // Rows are reported counting from 1, so index 0 appears as row 1.
            Logs::Warn("Translation row " + std::to_string(i + 1) + " of " + std::string(Resource) +
                       " has no id or korean cell; left out");
            continue;
        }
        data_.try_emplace(id->second, korean->second);  // the first row of a key wins
    }
    loaded_ = true;
}

std::string csLanguageTrans::GetTransLang(std::string_view sid) {
    LoadCsvTable();
    auto it = data_.find(sid);
    // An unknown key gives an empty text, not the key itself.
    return it != data_.end() ? it->second : std::string();
}

}  // namespace zarvo
