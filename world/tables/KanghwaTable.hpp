#pragma once
// The enhancement table "csv/kanghwa": what one enhancement attempt costs and how likely it
// succeeds, by the item's current enhancement level 0 to 12, and the highest level an item
// can reach. The map server decides every attempt from it and the equipment panel shows
// the same costs, so both read this one resource.
//
// Columns "kanghwa" (the level, rows 0 to 12 each exactly once, in any order), "stone"
// (stones per attempt, >= 0), "gold" (gold per attempt, >= 0), "probability" (0 to 1) and
// "max_kanghwa" (0 to 12; on the level-0 row, the other rows leave it empty or repeat it).
// A table that breaks any of these is refused whole with a log line naming the row and
// cell: no attempt runs on half a table. The process's table is read on first use; a
// refused or missing resource is tried again at the next use. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "world/tables/CSVReader.hpp"

namespace zarvo {

class KanghwaTable {
public:
    static constexpr std::string_view Resource = "csv/kanghwa";
    static constexpr std::int32_t Levels = 13;

    struct Row {
        std::int32_t stone = 0;
        std::int64_t gold = 0;
        float probability = 0;
    };

    // The table of the parsed rows, or none with `error` set.
    static std::optional<KanghwaTable> Parse(const CSVReader::Table& rows, std::string& error);

    // The process's table, none (logged) when the resource is missing or refused.
    static const KanghwaTable* Shared();
    // Installs a table (tools and tests); none: read the resource again at the next use.
    static void SetShared(std::optional<KanghwaTable> table);

    // The row of a current level, none outside 0 to 12.
    const Row* At(std::int32_t level) const;
    std::int32_t maxKanghwa() const { return maxKanghwa_; }

private:
    std::array<Row, Levels> rows_{};
    std::int32_t maxKanghwa_ = 0;
};

}  // namespace zarvo
