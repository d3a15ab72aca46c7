#pragma once
// One row of the magic property table: the 25 values a magic id grants, each read from the
// column named like the field without its "mgc_" prefix.
#include <cstdint>

namespace zarvo {

struct MagicProperties {
    float mgc_damage_prop = 0, mgc_defense_prop = 0, mgc_health_prop = 0, mgc_mana_prop = 0, mgc_cc_prop = 0,
          mgc_bc_prop = 0, mgc_goldpop_prop = 0;
    std::int32_t mgc_damage_level = 0, mgc_defense_level = 0, mgc_health_level = 0, mgc_mana_level = 0;
    std::int32_t mgc_damage = 0, mgc_defense = 0, mgc_health = 0, mgc_mana = 0;
    float mgc_attackspeed = 0;
    std::int32_t mgc_fire_damage = 0, mgc_ice_damage = 0, mgc_poison_damage = 0, mgc_lightening_damage = 0;
    float mgc_fire_rest_prop = 0, mgc_ice_rest_prop = 0, mgc_poison_rest_prop = 0, mgc_lightening_rest_prop = 0;
    float mgc_bloodsteal = 0;

    // Each field with its column, in declaration order: `f(column, field)` for every one.
    template <class F>
    void Fields(F&& f) {
        f("damage_prop", mgc_damage_prop);
        f("defense_prop", mgc_defense_prop);
        f("health_prop", mgc_health_prop);
        f("mana_prop", mgc_mana_prop);
        f("cc_prop", mgc_cc_prop);
        f("bc_prop", mgc_bc_prop);
        f("goldpop_prop", mgc_goldpop_prop);
        f("damage_level", mgc_damage_level);
        f("defense_level", mgc_defense_level);
        f("health_level", mgc_health_level);
        f("mana_level", mgc_mana_level);
        f("damage", mgc_damage);
        f("defense", mgc_defense);
        f("health", mgc_health);
        f("mana", mgc_mana);
        f("attackspeed", mgc_attackspeed);
        f("fire_damage", mgc_fire_damage);
        f("ice_damage", mgc_ice_damage);
        f("poison_damage", mgc_poison_damage);
        f("lightening_damage", mgc_lightening_damage);
        f("fire_rest_prop", mgc_fire_rest_prop);
        f("ice_rest_prop", mgc_ice_rest_prop);
        f("poison_rest_prop", mgc_poison_rest_prop);
        f("lightening_rest_prop", mgc_lightening_rest_prop);
        f("bloodsteal", mgc_bloodsteal);
    }
    bool operator==(const MagicProperties&) const = default;
};

}  // namespace zarvo
