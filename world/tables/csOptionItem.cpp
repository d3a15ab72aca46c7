/*
 * Answers questions about equipment options from one lazily loaded CSV table and draws new options
 * at random. Lookups go through RowAt, which triggers the load and turns a bad index into null,
 * and then Cell, which does the same for a missing column, so each method picks its own fallback.
 * Two numberings meet here: table rows count from 0, while the option ids carried by items count
 * from 1. isSameType and AddOptionItem convert between them.
 */
#include "world/tables/csOptionItem.hpp"

#include "framework/logging/Logs.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/ItemSlot.hpp"
#include "world/tables/TableCells.hpp"

namespace zarvo {
namespace {

// The optional separates "not loaded yet" from "loaded but empty", so a table without rows is not
// read again on each call.
std::optional<CSVReader::Table>& Shared() {
    static std::optional<CSVReader::Table> table;
    return table;
}

// The load check must stay first: it guarantees that Shared() holds a table before size() is
// asked. With 5 rows, indexes 0 to 4 pass, while 5 and -1 give null. The pointer refers into the
// shared table and dangles once SetTable replaces it.
const CSVReader::Row* RowAt(std::int32_t index) {
    if (!csOptionItem::LoadCsvTable() || index < 0 || static_cast<std::size_t>(index) >= Shared()->size())
        return nullptr;
    return &(*Shared())[static_cast<std::size_t>(index)];
}

const std::string* Cell(const CSVReader::Row& row, std::string_view column) {
    auto it = row.find(std::string(column));
    return it == row.end() ? nullptr : &it->second;
}

}  // namespace

bool csOptionItem::LoadCsvTable() {
    if (Shared()) return true;
    try {
        // The assignment happens only after Read has returned, so a read that throws leaves the
        // optional empty for the next attempt.
        Shared() = CSVReader::Read(Resource);
    } catch (const CSVReadError&) {
        return false;  // logged by the reader
    }
    return true;
}

void csOptionItem::SetTable(CSVReader::Table table) { Shared() = std::move(table); }

std::size_t csOptionItem::RowCount() { return LoadCsvTable() ? Shared()->size() : 0; }

std::string csOptionItem::GetOptionString(std::int32_t opt_index) {
    const auto* row = RowAt(opt_index);
    const std::string* text = row ? Cell(*row, "introduce") : nullptr;
    return text ? *text : std::string(NoOption);
}

std::optional<std::string> csOptionItem::GetOptionClassType(std::int32_t opt_index) {
    const auto* row = RowAt(opt_index);
    const std::string* type = row ? Cell(*row, "type") : nullptr;
    return type ? std::optional<std::string>(*type) : std::nullopt;
}

std::int32_t csOptionItem::GetOptionValue(std::int32_t opt_index) {
    const auto* row = RowAt(opt_index);
    const std::string* value = row ? Cell(*row, "value") : nullptr;
    // A missing row, a missing column and an unreadable number all end as 0, the same as a stored
    // 0; ReadRow keeps these cases apart.
    return value ? cells::Int(*value).value_or(0) : 0;
}

bool csOptionItem::ReadRow(std::int32_t opt_index, std::optional<Row>& result, std::string& error) {
    result.reset();
    if (opt_index < 0) return true;
    // Asked separately because RowAt answers null both for a failed load and for an absent row;
    // without this check an unreadable table would pass as "no such row".
    if (!LoadCsvTable()) {
        error = "the option table " + std::string(Resource) + " cannot be read";
        return false;
    }
    const auto* row = RowAt(opt_index);
    if (!row) return true;
    const std::string* type = Cell(*row, "type");
    const std::string* value = Cell(*row, "value");
    const auto number = value ? cells::Int(*value) : std::nullopt;
    if (!type || !number) {
        error = "option row " + std::to_string(opt_index) + " has no type or no whole-number value";
        return false;
    }
    result = Row{*type, *number};
    return true;
}

bool csOptionItem::isSameType(std::int32_t selected_opt, std::int32_t option_index) {
    if (selected_opt <= 0 || option_index <= 0) return false;
    // Ids become row indexes here: ids 1 and 3 compare rows 0 and 2.
    const auto a = GetOptionClassType(selected_opt - 1);
    const auto b = GetOptionClassType(option_index - 1);
    return a && b && *a == *b;
}

bool csOptionItem::CanAddOption2(const ItemSlot& slot, std::int32_t opt_index) {
    const auto* equipment = dynamic_cast<const EquipmentItem*>(slot.item.data());
    if (!equipment) return false;
    std::string_view key;
    // The order of Categories decides, not the position in the text: a category "RingArmor"
    // resolves to "Armor". The search is case-sensitive.
    for (std::string_view word : Categories) {
        if (equipment->category.find(word) != std::string::npos) {
            key = word;
            break;
        }
    }
    if (key.empty()) {
        Logs::Error("Content error: equipment " + equipment->name + " has the category '" + equipment->category +
                    "', which names none of the option table's categories; it takes no option");
        return false;
    }
    const auto* row = RowAt(opt_index);
    const std::string* allowed = row ? Cell(*row, key) : nullptr;
    return allowed && *allowed == "1";
}

std::int32_t csOptionItem::AddOptionItem(const ItemSlot& slot, engine::Random& random) {
    const std::size_t rows = RowCount();
    if (rows == 0) return 0;
    const Item& item = slot.item;
    // The draw is a row index and the result an id, so row 4 is offered as id 5. An empty option
    // field holds 0, which isSameType never matches, so it rules out nothing. A rejected draw
    // still uses up one candidate. The item itself is not changed; the caller gets only the id.
    for (int i = 0; i < MaxCandidates; ++i) {
        const int r = random.Range(0, static_cast<int>(rows));
        const std::int32_t id = r + 1;
        if (isSameType(id, item.opt1) || isSameType(id, item.opt2) || isSameType(id, item.opt3) ||
            isSameType(id, item.opt4))
            continue;
        if (CanAddOption2(slot, r)) return id;
    }
    return 0;
}

}  // namespace zarvo
