#pragma once
// What every observer of a player reads of its equipment, which travels whole to its owner
// alone: per equipment slot the worn item's template (by the stable hash of its name, 0 for
// an empty slot), enough to draw it; and the values the other clients show or animate with
// that follow from the worn items' own numbers: the maximum health and mana (the health and
// mana bars of the target and party panels) and the attack speed bonus (0 to 200, the skill
// levels that the basic attack's cast time gains). The server keeps it in step with the
// equipment, the level, the attributes and the buffs.
#include <cstdint>
#include <vector>

namespace zarvo {

struct EquipmentView {
    std::vector<std::int32_t> items;
    std::int32_t healthMax = 0;
    std::int32_t manaMax = 0;
    std::int32_t attackSpeedBonus = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Array(items);
        s.Int(healthMax);
        s.Int(manaMax);
        s.Int(attackSpeedBonus);
    }

    bool operator==(const EquipmentView&) const = default;
};

}  // namespace zarvo
