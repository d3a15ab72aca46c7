/*
 * Draws a magic id from the rarity word in an item's name and turns an id into property values.
 * AddMagicItem yields the id, and GetData uses it as a row index into a table that all instances
 * share, loading the table when it is absent. The functions are static and need no component;
 * Start just triggers the load earlier.
 */
#include "world/tables/csMagicItem.hpp"

#include <type_traits>

#include "framework/logging/Logs.hpp"
#include "world/tables/TableCells.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

std::optional<CSVReader::Table>& Shared() {
    static std::optional<CSVReader::Table> table;
    return table;
}

void WarnWhenShort(const CSVReader::Table& table) {
    if (table.size() < csMagicItem::ExpectedRows)
        Logs::Warn("The magic table " + std::string(csMagicItem::Resource) + " has " + std::to_string(table.size()) +
                   " rows, fewer than the " + std::to_string(csMagicItem::ExpectedRows) + " the rarity ranges use");
}

}  // namespace

bool csMagicItem::LoadCsvTable() {
    if (Shared()) return true;
    try {
        Shared() = CSVReader::Read(Resource);
    } catch (const CSVReadError&) {
        return false;
    }
    WarnWhenShort(*Shared());
    return true;
}

void csMagicItem::SetTable(CSVReader::Table table) {
    // Checked before the move, after which the parameter's contents can no longer be relied on.
    WarnWhenShort(table);
    Shared() = std::move(table);
}

std::optional<MagicProperties> csMagicItem::GetData(std::int32_t nIndex) {
    // The negative test protects the cast to an unsigned index, and the load must succeed before
    // the table is dereferenced. An id is a position among the rows the reader kept: 530 rows
    // serve ids 0 to 529.
    if (nIndex < 0 || !LoadCsvTable() || static_cast<std::size_t>(nIndex) >= Shared()->size()) return std::nullopt;
    const CSVReader::Row& row = (*Shared())[static_cast<std::size_t>(nIndex)];
    MagicProperties values;
    bool ok = true;
    // The type of each field selects the parser. Fields cannot be stopped midway, so after a
    // failure ok stays false and the remaining calls return at once.
    values.Fields([&](std::string_view column, auto& field) {
        auto it = row.find(std::string(column));
        if (!ok || it == row.end()) {
            ok = false;
            return;
        }
        if constexpr (std::is_same_v<std::remove_reference_t<decltype(field)>, float>) {
            const auto v = cells::Float(it->second);
            ok = v.has_value();
            field = v.value_or(0);
        } else {
            const auto v = cells::Int(it->second);
            ok = v.has_value();
            field = v.value_or(0);
        }
    });
    return ok ? std::optional<MagicProperties>(values) : std::nullopt;
}

std::int32_t csMagicItem::AddMagicItem(std::string_view item_name, engine::Random& random) {
    csLanguageTrans& words = csLanguageTrans::Shared();
    for (const Rarity& rarity : Rarities)
        if (words.NameContains(item_name, rarity.key)) return random.Range(rarity.min, rarity.max);
    // GetData refuses this negative id, so a name without a rarity word ends up with no values.
    return -1;
}

}  // namespace zarvo
