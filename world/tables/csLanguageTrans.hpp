#pragma once
// The translation table: message keys to their Korean texts, from the resource
// "csv/korean_con" (columns "id" and "korean"). It sits on the configuration object; callers
// take the first one in the scene.
//
// The table is read once, when the component starts or at the first lookup, whichever comes
// first. A row without an "id" or a "korean" cell is left out with a warning; the first row
// of a key wins. Main loop only.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Component.hpp"
#include "engine/resources/ITranslationTable.hpp"

namespace zarvo {

class csLanguageTrans : public engine::Component, public ITranslationTable {
public:
    static constexpr std::string_view Resource = "csv/korean_con";

    // Reads the table unless it is loaded. A resource that cannot be read raises
    // CSVReadError (logged), and the next call tries again.
    void LoadCsvTable();
    // The "korean" text of the key (exact, case-sensitive); the empty text when no row has
    // it. Loads the table first when needed.
    std::string GetTransLang(std::string_view sid) override;
    // Whether `name` contains the translation of `key`, the test by which item kinds,
    // rarities and places are recognised. A key without a translation (no row, or an empty
    // text) matches nothing, and is logged once per table.
    bool NameContains(std::string_view name, std::string_view key);

    // The table of the configuration object, or the process's own when there is none yet
    // (a tool, a test, a server before its scene).
    static csLanguageTrans& Shared();

    bool IsLoaded() const { return loaded_; }
    std::size_t Count() const { return data_.size(); }

protected:
    void Start() override;

private:
    struct TransparentHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };

    std::unordered_map<std::string, std::string, TransparentHash, std::equal_to<>> data_;
    bool loaded_ = false;
    std::unordered_map<std::string, bool, TransparentHash, std::equal_to<>> reportedMissing_;
};

}  // namespace zarvo
