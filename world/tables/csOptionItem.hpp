#pragma once
// The option table "csv/Item_Option": random options an equipment item can gain, one row per
// option (columns "introduce", "type", "value" and one per equipment category, "1" allowing
// the option there). Option id k is row k - 1; id 0 is no option. The table is one per
// process, loaded by the first instance or operation that needs it, and never reloaded.
//
// Every row index is bounds-checked: a row that does not exist is "no option" and "not
// allowed", never an error of the caller; a category without any of the ten category words
// allows nothing and is logged as a content error. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/random/Random.hpp"
#include "world/tables/CSVReader.hpp"

namespace zarvo {

struct ItemSlot;

class csOptionItem : public engine::Component {
public:
    static constexpr std::string_view Resource = "csv/Item_Option";
    static constexpr std::string_view NoOption = "옵션 없음";
    static constexpr std::array<std::string_view, 10> Categories = {"Weapon", "Helmat",  "Armor",    "Pants", "Glove",
                                                                    "Boots",  "Earring", "Necklace", "Belt",  "Ring"};
    static constexpr int MaxCandidates = 1001;

    struct Row {
        std::string type;
        std::int32_t value = 0;
    };

    // Reads the shared table unless it is loaded. False (logged, tried again next time) when
    // the resource cannot be read.
    static bool LoadCsvTable();
    // Installs a table (tools and tests).
    static void SetTable(CSVReader::Table table);
    static std::size_t RowCount();

    // The "introduce" text of a row; "옵션 없음" for a row that does not exist.
    static std::string GetOptionString(std::int32_t opt_index);
    // The "type" word of a row; none for a row that does not exist.
    static std::optional<std::string> GetOptionClassType(std::int32_t opt_index);
    // The "value" of a row; 0 for a row that does not exist or a value that is no number.
    static std::int32_t GetOptionValue(std::int32_t opt_index);
    // The type and value of a row: none for no such row (a negative one included); false with
    // `error` set when the table cannot be read or the row is malformed.
    static bool ReadRow(std::int32_t opt_index, std::optional<Row>& row, std::string& error);
    // Whether options `selected_opt` and `option_index` (ids) have the same type word; false
    // when either is 0 or less or names no row.
    static bool isSameType(std::int32_t selected_opt, std::int32_t option_index);
    // Whether option row `opt_index` may appear on the slot's equipment: its category's cell
    // is exactly "1". The category is the first of Categories that the template's category
    // contains.
    static bool CanAddOption2(const ItemSlot& slot, std::int32_t opt_index);
    // A new option id for the slot's item of a type it does not carry yet, or 0 after
    // MaxCandidates rejected draws (or with an empty table).
    static std::int32_t AddOptionItem(const ItemSlot& slot, engine::Random& random = engine::Random::Shared());

protected:
    void Start() override { LoadCsvTable(); }
};

}  // namespace zarvo
