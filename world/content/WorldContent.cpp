/*
 * Judges the content folder in two independent ways. CheckAtStartup loads tables and templates and
 * gathers faults into one text instead of stopping at the first, so a single start attempt shows
 * everything there is to correct. Fingerprint never opens a file: it hashes directory metadata,
 * which is cheap but says nothing about whether the content is valid. The two share no state and
 * can run in either order.
 */
#include "world/content/WorldContent.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/resources/Resources.hpp"
#include "world/items/PetItem.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/quests/ScriptableQuest.hpp"
#include "world/quests/ScriptableRecipe.hpp"
#include "world/skills/ScriptableSkill.hpp"
#include "world/tables/CSVReader.hpp"
#include "world/tables/csEquipGrade.hpp"
#include "world/tables/csLanguageTrans.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {

bool WorldContent::CheckAtStartup(std::string& error) {
    error.clear();
    // The separator goes in front of later messages, so the text has no leading or trailing
    // newline and stays empty when nothing failed, which the return value depends on.
    auto fault = [&](const std::string& message) { error += (error.empty() ? "" : "\n") + message; };

    for (std::string_view table :
         {csLanguageTrans::Resource, csOptionItem::Resource, csMagicItem::Resource, csEquipGrade::Resource}) {
        try {
            // The rows are discarded; the read is made for its CSVReadError, and catching it
            // inside the loop lets the remaining tables still be tried.
            CSVReader::Read(table);
        } catch (const CSVReadError& e) {
            fault(e.what());
        }
    }
    csOptionItem::LoadCsvTable();
    csMagicItem::LoadCsvTable();  // warns when it is short of the rarity ranges

    auto catalog = [&](std::string_view kind, const TemplateCatalog& c) {
        // A catalog can report twice: one overall error, prefixed with its folder, and then its
        // individual problems, which are listed even when Ok() holds.
        if (!c.Ok()) fault("Templates of " + std::string(kind) + ": " + c.Error());
        for (const auto& problem : c.Problems()) fault(problem);
    };
    catalog(ScriptableItem::Folder, ScriptableItem::dict().Catalog());
    catalog(ScriptableSkill::Folder, ScriptableSkill::dict().Catalog());
    catalog(ScriptableQuest::Folder, ScriptableQuest::dict().Catalog());
    catalog(ScriptableRecipe::Folder, ScriptableRecipe::dict().Catalog());
    // A pet item must summon a pet: a monster's or a missing template makes none.
    for (const ScriptableItem* item : ScriptableItem::dict().All())
        if (const auto* pet = dynamic_cast<const PetItem*>(item); pet && !pet->SummonsAPet())
            fault("Pet item '" + pet->name + "' names '" + pet->petTemplate + "', which is no pet template");
    return error.empty();
}

}  // namespace zarvo

namespace zarvo {

std::string WorldContent::Fingerprint() {
    // FNV-1a over each file's relative path, size and modification time.
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    const std::filesystem::path root = engine::Resources::ContentRoot();
    // The walk's order is the file system's: sorted, the same files give the same text.
    std::vector<std::tuple<std::string, std::uintmax_t, std::int64_t>> files;
    std::error_code ec;
    // The error_code overloads keep the walk from throwing. A root that can't be opened ends it at
    // once, leaving no files and the bare start value as the hash, "cbf29ce484222325".
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Kept apart from `ec`, which the loop condition tests: an error on one file must not end
        // the walk.
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        files.emplace_back(std::filesystem::relative(it->path(), root, fileError).string(), it->file_size(fileError),
                           static_cast<std::int64_t>(it->last_write_time(fileError).time_since_epoch().count()));
    }
    std::sort(files.begin(), files.end());
    for (const auto& [relative, size, written] : files) {
        // The extra byte is the string's terminating null, which marks where the path ends and the
        // size begins.
        mix(relative.data(), relative.size() + 1);
        // Raw in-memory bytes are hashed, so the text depends on the platform's byte order and is
        // meant for comparison on the same kind of machine.
        mix(&size, sizeof size);
        mix(&written, sizeof written);
    }
    // Sixteen hex digits, zero padded, plus the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace zarvo
