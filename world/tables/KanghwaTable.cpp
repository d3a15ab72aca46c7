/*
 * Checks parsed rows into an array indexed by level and keeps one table for the process. Shared
 * fills that table through CSVReader::Read and Parse while it is empty, and SetShared replaces or
 * clears it. The pointers that Shared and At return point into the stored table, so they must not
 * be kept across a SetShared call.
 */
#include "world/tables/KanghwaTable.hpp"

#include <bitset>

#include "framework/logging/Logs.hpp"
#include "world/tables/TableCells.hpp"

namespace zarvo {
namespace {

std::optional<KanghwaTable>& Process() {
    static std::optional<KanghwaTable> table;
    return table;
}

std::string_view CellOf(const CSVReader::Row& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string_view() : std::string_view(it->second);
}

}  // namespace

std::optional<KanghwaTable> KanghwaTable::Parse(const CSVReader::Table& rows, std::string& error) {
    KanghwaTable table;
    std::bitset<Levels> seen;
    std::optional<std::int32_t> max;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const CSVReader::Row& row = rows[r];
        // Fills the error and returns the empty result, so a failed check can leave Parse in one
        // statement. Rows are counted from 1 without the header: r = 0 is reported as row 1.
        const auto bad = [&](const char* column) {
            error = std::string(Resource) + " row " + std::to_string(r + 1) + ": bad " + column + " \"" +
                    std::string(CellOf(row, column)) + "\"";
            return std::nullopt;
        };
        const auto level = cells::Int(CellOf(row, "kanghwa"));
        // The range tests must come before the bitset lookup, because its operator[] does not
        // check the index. A bit that is already set means a second row for the same level.
        if (!level || *level < 0 || *level >= Levels || seen[static_cast<std::size_t>(*level)]) return bad("kanghwa");
        const auto stone = cells::Int(CellOf(row, "stone"));
        if (!stone || *stone < 0) return bad("stone");
        const auto gold = cells::Int(CellOf(row, "gold"));
        if (!gold || *gold < 0) return bad("gold");
        const auto probability = cells::Float(CellOf(row, "probability"));
        // Float already refuses NaN and infinities, so these two comparisons are enough to keep
        // the value within 0 to 1.
        if (!probability || *probability < 0 || *probability > 1) return bad("probability");
        const std::string_view maxCell = cells::Trim(CellOf(row, "max_kanghwa"));
        // On level 0 an empty cell still goes to Int, which refuses it. On the other levels it is
        // passed over, and a filled one must equal the value met first, whatever the order of the
        // rows.
        if (!maxCell.empty() || *level == 0) {
            const auto m = cells::Int(maxCell);
            if (!m || *m < 0 || *m >= Levels || (max && *max != *m)) return bad("max_kanghwa");
            max = m;
        }
        seen.set(static_cast<std::size_t>(*level));
        table.rows_[static_cast<std::size_t>(*level)] = {*stone, *gold, *probability};
    }
    // With duplicates refused above, a full bitset means one row per level. That includes level 0,
    // which always sets max, so dereferencing it below is valid.
    if (!seen.all()) {
        error = std::string(Resource) + ": " + std::to_string(seen.count()) + " of the " + std::to_string(Levels) +
                " levels have a row";
        return std::nullopt;
    }
    table.maxKanghwa_ = *max;
    return table;
}

const KanghwaTable* KanghwaTable::Shared() {
    auto& table = Process();
    if (!table) {
        try {
            std::string error;
            table = Parse(CSVReader::Read(Resource), error);
            if (!table) Logs::Error("enhancement table refused: " + error);
        } catch (const CSVReadError&) {
            // logged by the reader
        }
    }
    return table ? &*table : nullptr;
}

void KanghwaTable::SetShared(std::optional<KanghwaTable> table) { Process() = std::move(table); }

const KanghwaTable::Row* KanghwaTable::At(std::int32_t level) const {
    return level >= 0 && level < Levels ? &rows_[static_cast<std::size_t>(level)] : nullptr;
}

}  // namespace zarvo
