/*
 * Derives an item's stored values from its template and from the option and magic tables. The
 * constructor copies the levels and ids, then sets pet values or, for equipment, runs
 * SetKanahwaDamage, which calls KanghwaBonus, GetOptionValue and GetMagicValue in turn. The
 * results are kept in the record, so SetKanahwaDamage has to run again after a level or id
 * changes. The accessors instead look the template up by hash at each call.
 */
#include "world/items/Item.hpp"

#include <cmath>
#include <string_view>

#include "framework/logging/Logs.hpp"
#include "world/Extensions.hpp"
#include "world/Utils.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/PetItem.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {
namespace {

// The option type words and the field each one fills (an int field or a float field).
struct OptionField {
    std::string_view word;
    // Each entry sets exactly one of the two member pointers. GetOptionValue writes through whole
    // when it is set and otherwise through fraction without a test, so an entry with neither would
    // dereference null.
    std::int32_t Item::*whole;
    float Item::*fraction;
};
constexpr OptionField OptionFields[] = {
    {"damage_prop", nullptr, &Item::opt_damage_prop},
    {"defense_prop", nullptr, &Item::opt_defense_prop},
    {"health_prop", nullptr, &Item::opt_health_prop},
    {"mana_prop", nullptr, &Item::opt_mana_prop},
    {"cc_prop", nullptr, &Item::opt_cc_prop},
    {"bc_prop", nullptr, &Item::opt_bc_prop},
    {"damage_level", &Item::opt_damagelevel, nullptr},
    {"defense_level", &Item::opt_defenselevel, nullptr},
    {"health_level", &Item::opt_healthlevel, nullptr},
    {"mana_level", &Item::opt_manalevel, nullptr},
    {"gold_pop", &Item::opt_goldpop, nullptr},
    {"damage", &Item::opt_damage, nullptr},
    {"defense", &Item::opt_defense, nullptr},
    {"health", &Item::opt_health, nullptr},
    {"mana", &Item::opt_mana, nullptr},
    {"attack_speed", nullptr, &Item::opt_attackspeed},
    {"fire_regist", &Item::opt_fireRegistance, nullptr},
    {"ice_regist", &Item::opt_iceRegistance, nullptr},
    {"light_regist", &Item::opt_lightningRegistance, nullptr},
    {"poison_regist", &Item::opt_poisonRegistance, nullptr},
};

}  // namespace

Item::Item(const ScriptableItem& data, std::int32_t kanghwa_, std::int32_t jinhwa_, std::int32_t opt1_,
           std::int32_t opt2_, std::int32_t opt3_, std::int32_t opt4_, std::int32_t magic_id_)
    : hash(Extensions::GetStableHashCode(data.name)),
      kanghwa(kanghwa_),
      jinhwa(jinhwa_),
      opt1(opt1_),
      opt2(opt2_),
      opt3(opt3_),
      opt4(opt4_),
      magic_id(magic_id_) {
    if (const auto* pet = dynamic_cast<const PetItem*>(&data)) {
        petHealth = pet->PetMaxHealth(1);
        petLevel = 1;
    }
    // The result is not checked: if an option cannot be read, the item is still built with its
    // levels and ids, but its enhancement, option and magic values all stay 0.
    if (dynamic_cast<const EquipmentItem*>(&data)) SetKanahwaDamage(data);
}

const ScriptableItem* Item::data() const { return ScriptableItem::dict().Require(hash, "Item"); }

std::string Item::name() const {
    const auto* d = data();
    return d ? d->name : std::string();
}
std::int32_t Item::maxStack() const {
    const auto* d = data();
    return d ? d->maxStack : 0;
}
std::int64_t Item::buyPrice() const {
    const auto* d = data();
    return d ? d->buyPrice : 0;
}
std::int64_t Item::sellPrice() const {
    const auto* d = data();
    return d ? d->sellPrice : 0;
}
std::int64_t Item::itemMallPrice() const {
    const auto* d = data();
    return d ? d->itemMallPrice : 0;
}
bool Item::sellable() const {
    const auto* d = data();
    return d && d->sellable;
}
bool Item::tradable() const {
    const auto* d = data();
    return d && d->tradable;
}
bool Item::destroyable() const {
    const auto* d = data();
    return d && d->destroyable;
}
std::string Item::image() const {
    const auto* d = data();
    return d ? d->image : std::string();
}

std::int32_t Item::KanghwaBonus(std::int32_t templateBonus, std::int32_t level) {
    // A tenth of such a small bonus would be cut to 0 at low levels: 5 * 0.1 * 1 is 0.5. Returning
    // the level gives at least one point per level, so 5 at level 3 yields 3.
    if (templateBonus >= 1 && templateBonus <= 9) return level;
    // A bonus of 25 at level 3 gives 7.5, cut to 7, and -25 gives -7. A bonus of 0 stays 0.
    const double value = std::trunc(static_cast<double>(templateBonus) * 0.1 * static_cast<double>(level));
    // The limits are applied while the value is still a double, because converting one outside the
    // int range is undefined. A bonus of 2000000000 at level 20 would be 4000000000 and is held at
    // 2147483647.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

bool Item::SetKanahwaDamage() {
    const ScriptableItem* d = data();
    return d ? SetKanahwaDamage(*d) : true;
}

bool Item::SetKanahwaDamage(const ScriptableItem& d) {
    const auto* equipment = dynamic_cast<const EquipmentItem*>(&d);
    if (!equipment) return true;
    // All steps write to this copy, so the early return in the option loop leaves the item with
    // its old values, including the bonuses already worked out here.
    Item next = *this;
    next.kanghwa_damageBonus = KanghwaBonus(equipment->damageBonus, kanghwa);
    next.kanghwa_defenseBonus = KanghwaBonus(equipment->defenseBonus, kanghwa);
    next.kanghwa_healthBonus = KanghwaBonus(equipment->healthBonus, kanghwa);
    next.kanghwa_manaBonus = KanghwaBonus(equipment->manaBonus, kanghwa);
    const std::int32_t options[] = {opt1, opt2, opt3, opt4};
    for (int i = 0; i < 4; ++i) {
        // Ids count from 1 and rows from 0: id 3 reads row 2, and id 0 becomes row -1, which
        // changes nothing and succeeds.
        if (!next.GetOptionValue(options[i] - 1)) {
            Logs::Error("SetKanahwaDamage of " + d.name + " kept the item: option " + std::to_string(i + 1) + " (id " +
                        std::to_string(options[i]) + ") could not be read");
            return false;
        }
    }
    // Unlike an option, a missing magic row is no failure: the fields keep what they held and the
    // copy is still committed.
    next.GetMagicValue();
    *this = next;
    return true;
}

bool Item::GetOptionValue(std::int32_t optx) {
    std::optional<csOptionItem::Row> row;
    std::string error;
    // There are three outcomes: a read error fails the call, success without a row leaves the item
    // alone, and a row goes on to the field search.
    if (!csOptionItem::ReadRow(optx, row, error)) {
        Logs::Error(error);
        return false;
    }
    if (!row) return true;
    for (const OptionField& field : OptionFields) {
        // Whole words are compared, so "damage" does not catch "damage_prop". A word that is not
        // in the list changes no field and still counts as success.
        if (field.word != row->type) continue;
        // The value replaces the field and is not added to it, so when two options carry the same
        // word, the later one counts.
        if (field.whole)
            this->*field.whole = row->value;
        else
            this->*field.fraction = static_cast<float>(row->value);
        break;
    }
    return true;
}

void Item::GetMagicValue() {
    // Only negative ids mean none. A default-built record has magic_id 0, which passes this test
    // and is looked up.
    if (magic_id < 0) return;
    const auto m = csMagicItem::GetData(magic_id);
    if (!m) return;
    mgc_damage_prop = m->mgc_damage_prop;
    mgc_defense_prop = m->mgc_defense_prop;
    mgc_health_prop = m->mgc_health_prop;
    mgc_mana_prop = m->mgc_mana_prop;
    mgc_cc_prop = m->mgc_cc_prop;
    mgc_bc_prop = m->mgc_bc_prop;
    mgc_goldpop_prop = m->mgc_goldpop_prop;
    mgc_damage_level = m->mgc_damage_level;
    mgc_defense_level = m->mgc_defense_level;
    mgc_health_level = m->mgc_health_level;
    mgc_mana_level = m->mgc_mana_level;
    mgc_damage = m->mgc_damage;
    mgc_defense = m->mgc_defense;
    mgc_health = m->mgc_health;
    mgc_mana = m->mgc_mana;
    mgc_attackspeed = m->mgc_attackspeed;
    mgc_fire_damage = m->mgc_fire_damage;
    mgc_ice_damage = m->mgc_ice_damage;
    mgc_poison_damage = m->mgc_poison_damage;
    mgc_lightening_damage = m->mgc_lightening_damage;
    mgc_fire_rest_prop = m->mgc_fire_rest_prop;
    mgc_ice_rest_prop = m->mgc_ice_rest_prop;
    mgc_poison_rest_prop = m->mgc_poison_rest_prop;
    mgc_lightening_rest_prop = m->mgc_lightening_rest_prop;
    mgc_bloodsteal = m->mgc_bloodsteal;
}

std::string Item::ToolTip() const {
    const ScriptableItem* d = data();
    if (!d) return {};
    std::string tip = d->ToolTip();
    ReplaceAll(tip, "{PETHEALTH}", std::to_string(petHealth));
    ReplaceAll(tip, "{PETLEVEL}", std::to_string(petLevel));
    ReplaceAll(tip, "{PETEXPERIENCE}", std::to_string(petExperience));
    // For other kinds of item these placeholders stay in the text as written.
    if (dynamic_cast<const EquipmentItem*>(d)) {
        ReplaceAll(tip, "{KANGHWA}", std::to_string(kanghwa));
        ReplaceAll(tip, "{JINHWA}", std::to_string(jinhwa));
        ReplaceAll(tip, "{OPTION1}", std::to_string(opt1));
        ReplaceAll(tip, "{OPTION2}", std::to_string(opt2));
        ReplaceAll(tip, "{OPTION3}", std::to_string(opt3));
        ReplaceAll(tip, "{OPTION4}", std::to_string(opt4));
    }
    // The cast gives the hooks a writable pointer although ToolTip is const, so a hook has to
    // treat the record as read-only; the text is what it may change.
    Utils::InvokeMany(const_cast<Item*>(this), "ToolTip_", tip);
    return tip;
}

}  // namespace zarvo
