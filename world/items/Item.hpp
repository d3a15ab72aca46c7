#pragma once
// The value record of one concrete item: its template (by the stable hash of the template's
// name), the pet it carries, its enhancement (kanghwa) and evolution (jinhwa) levels, four
// option ids with the values they grant, the enhancement bonuses and a magic property id
// with its values. Copied, never shared. Two items are equal only when all 61 fields are
// (floats exactly, the pet by handle), so items that differ anywhere never stack.
//
// Option id k is row k - 1 of the option table, 0 none; magic id -1 none. An item whose hash
// names no loaded template reads as "no template": accessors give empty or zero values.
#include <cstdint>
#include <string>

#include "world/ObjectHandle.hpp"

namespace zarvo {

class ScriptableItem;

struct Item {
    std::int32_t hash = 0;
    ObjectHandle petSummoned;
    std::int32_t petHealth = 0;
    std::int32_t petLevel = 0;
    std::int64_t petExperience = 0;
    std::int32_t kanghwa = 0;
    std::int32_t jinhwa = 0;
    std::int32_t opt1 = 0, opt2 = 0, opt3 = 0, opt4 = 0;
    float opt_damage_prop = 0, opt_defense_prop = 0, opt_health_prop = 0, opt_mana_prop = 0, opt_cc_prop = 0,
          opt_bc_prop = 0;
    std::int32_t opt_damagelevel = 0, opt_defenselevel = 0, opt_healthlevel = 0, opt_manalevel = 0;
    std::int32_t opt_goldpop = 0;
    std::int32_t opt_damage = 0, opt_defense = 0, opt_health = 0, opt_mana = 0;
    float opt_attackspeed = 0;
    std::int32_t opt_fireRegistance = 0, opt_iceRegistance = 0, opt_lightningRegistance = 0, opt_poisonRegistance = 0;
    std::int32_t kanghwa_healthBonus = 0, kanghwa_manaBonus = 0, kanghwa_damageBonus = 0, kanghwa_defenseBonus = 0;
    std::int32_t magic_id = 0;
    float mgc_damage_prop = 0, mgc_defense_prop = 0, mgc_health_prop = 0, mgc_mana_prop = 0, mgc_cc_prop = 0,
          mgc_bc_prop = 0, mgc_goldpop_prop = 0;
    std::int32_t mgc_damage_level = 0, mgc_defense_level = 0, mgc_health_level = 0, mgc_mana_level = 0;
    std::int32_t mgc_damage = 0, mgc_defense = 0, mgc_health = 0, mgc_mana = 0;
    float mgc_attackspeed = 0;
    std::int32_t mgc_fire_damage = 0, mgc_ice_damage = 0, mgc_poison_damage = 0, mgc_lightening_damage = 0;
    float mgc_fire_rest_prop = 0, mgc_ice_rest_prop = 0, mgc_poison_rest_prop = 0, mgc_lightening_rest_prop = 0;
    float mgc_bloodsteal = 0;

    Item() = default;
    // An item of template `data`: a pet item's pet at level 1 with its template's maximum
    // health, every value field 0, and for equipment the bonuses computed at once. Loot is
    // built with Item(data) (levels and options 0, magic -1).
    explicit Item(const ScriptableItem& data, std::int32_t kanghwa = 0, std::int32_t jinhwa = 0, std::int32_t opt1 = 0,
                  std::int32_t opt2 = 0, std::int32_t opt3 = 0, std::int32_t opt4 = 0, std::int32_t magic_id = -1);

    // The template by hash, null with a log line (once per hash) when none is loaded.
    const ScriptableItem* data() const;
    std::string name() const;
    std::int32_t maxStack() const;
    std::int64_t buyPrice() const;
    std::int64_t sellPrice() const;
    std::int64_t itemMallPrice() const;
    bool sellable() const;
    bool tradable() const;
    bool destroyable() const;
    std::string image() const;

    // The enhancement bonus of a template bonus b at enhancement level k: k itself for b in
    // 1..9, else b * 0.1 * k truncated toward zero.
    static std::int32_t KanghwaBonus(std::int32_t templateBonus, std::int32_t kanghwa);

    // Recomputes the enhancement bonuses, option values and magic values of an equipment
    // item (nothing for other kinds). The work is done on a copy and committed whole: when
    // a step fails (no option table, a malformed row) the item stays as it was and the item
    // name and the step are logged. True when it committed or had nothing to do.
    bool SetKanahwaDamage();
    // The same with the template given (construction, before the dictionary may hold it).
    bool SetKanahwaDamage(const ScriptableItem& data);
    // Writes the value of option row `optx` into the field its type word names (a negative
    // row changes nothing). False when the option table cannot give the row's type or value.
    bool GetOptionValue(std::int32_t optx);
    // Copies the magic row `magic_id` into the mgc_ fields; unchanged when there is none.
    void GetMagicValue();

    // The template's tooltip with the pet, enhancement and option placeholders filled, then
    // the record's "ToolTip_" hooks. Empty for an item without template.
    std::string ToolTip() const;

    bool operator==(const Item&) const = default;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(hash);
        s.Ref(petSummoned.netId);
        s.Int(petHealth);
        s.Int(petLevel);
        s.Long(petExperience);
        s.Int(kanghwa);
        s.Int(jinhwa);
        s.Int(opt1);
        s.Int(opt2);
        s.Int(opt3);
        s.Int(opt4);
        s.Float(opt_damage_prop);
        s.Float(opt_defense_prop);
        s.Float(opt_health_prop);
        s.Float(opt_mana_prop);
        s.Float(opt_cc_prop);
        s.Float(opt_bc_prop);
        s.Int(opt_damagelevel);
        s.Int(opt_defenselevel);
        s.Int(opt_healthlevel);
        s.Int(opt_manalevel);
        s.Int(opt_goldpop);
        s.Int(opt_damage);
        s.Int(opt_defense);
        s.Int(opt_health);
        s.Int(opt_mana);
        s.Float(opt_attackspeed);
        s.Int(opt_fireRegistance);
        s.Int(opt_iceRegistance);
        s.Int(opt_lightningRegistance);
        s.Int(opt_poisonRegistance);
        s.Int(kanghwa_healthBonus);
        s.Int(kanghwa_manaBonus);
        s.Int(kanghwa_damageBonus);
        s.Int(kanghwa_defenseBonus);
        s.Int(magic_id);
        s.Float(mgc_damage_prop);
        s.Float(mgc_defense_prop);
        s.Float(mgc_health_prop);
        s.Float(mgc_mana_prop);
        s.Float(mgc_cc_prop);
        s.Float(mgc_bc_prop);
        s.Float(mgc_goldpop_prop);
        s.Int(mgc_damage_level);
        s.Int(mgc_defense_level);
        s.Int(mgc_health_level);
        s.Int(mgc_mana_level);
        s.Int(mgc_damage);
        s.Int(mgc_defense);
        s.Int(mgc_health);
        s.Int(mgc_mana);
        s.Float(mgc_attackspeed);
        s.Int(mgc_fire_damage);
        s.Int(mgc_ice_damage);
        s.Int(mgc_poison_damage);
        s.Int(mgc_lightening_damage);
        s.Float(mgc_fire_rest_prop);
        s.Float(mgc_ice_rest_prop);
        s.Float(mgc_poison_rest_prop);
        s.Float(mgc_lightening_rest_prop);
        s.Float(mgc_bloodsteal);
    }
};

}  // namespace zarvo
