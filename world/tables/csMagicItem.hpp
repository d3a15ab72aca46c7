#pragma once
// The magic property table "csv/magicwepon": one row per magic id from 0, 25 columns from
// "damage_prop" to "bloodsteal". The id range of an item comes from the rarity word in its
// name. The table is one per process, loaded once; fewer than ExpectedRows rows is warned
// about when it is loaded. Main thread only.
//
// The neighbouring rarity ranges share the ids 99, 299 and 499: an id alone does not say the
// rarity.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Component.hpp"
#include "engine/random/Random.hpp"
#include "world/tables/CSVReader.hpp"
#include "world/tables/MagicProperties.hpp"

namespace zarvo {

class csMagicItem : public engine::Component {
public:
    static constexpr std::string_view Resource = "csv/magicwepon";
    static constexpr std::size_t ExpectedRows = 530;

    struct Rarity {
        std::string_view key;
        std::int32_t min;
        std::int32_t max;  // excluded
    };
    // Tested in this order; the first whose translation the name contains decides.
    static constexpr Rarity Rarities[] = {
        {"RARE_ITEM", 0, 100}, {"MAGIC_ITEM", 99, 300}, {"UNIQ_ITEM", 299, 500}, {"LEGEND_ITEM", 499, 530}};

    static bool LoadCsvTable();
    static void SetTable(CSVReader::Table table);

    // The values of row `nIndex`; none for a negative or missing row, a missing column or a
    // cell that does not parse.
    static std::optional<MagicProperties> GetData(std::int32_t nIndex);
    // A magic id in the range of the name's rarity word; -1 for a name without one (a rarity
    // key without a translation matches no name).
    static std::int32_t AddMagicItem(std::string_view item_name, engine::Random& random = engine::Random::Shared());

protected:
    void Start() override { LoadCsvTable(); }
};

}  // namespace zarvo
