/*
 * Builds the component registration common to the creature kinds, so that a kind adds just its own
 * fields to the builder it gets back. Creature registers the type, passes the level tables through
 * Table, binds plain members directly and routes level, health and mana through Entity's setters.
 * The setters matter because they clamp and mark the value as changed, which a direct member write
 * would skip.
 */
#pragma once
// The scene fields that every creature kind shares (the Entity's level tables, switches,
// elements, skills and its synchronised starting values), for the registration of each
// kind's component type: `Creature<Monster>("Monster").Field(...)`.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/logging/Logs.hpp"
#include "world/creatures/Entity.hpp"

namespace zarvo {
namespace creature_fields {

// A level table in a scene: [baseValue, bonusPerLevel].
template <class T, class L, class V, class C = Entity>
void Table(engine::ComponentRegistry::Builder<T>& b, std::string name, L C::*member) {
    // The lambda outlives this call, so the name and the member pointer are captured by value. A
    // scene value of [100, 20] gives baseValue 100 and bonusPerLevel 20.
    b.template Field<std::vector<V>>(name, [name, member](T& e, std::vector<V> v) {
        // Checked before either half is written, so a malformed table keeps both of its old
        // numbers.
        if (v.size() != 2) {
            Logs::Warn(name + " must be [baseValue, bonusPerLevel]; left unchanged");
            return;
        }
        (e.*member).baseValue = v[0];
        (e.*member).bonusPerLevel = v[1];
    });
}

// T must derive from Entity, since the member pointers below are applied to a T.
template <class T>
engine::ComponentRegistry::Builder<T> Creature(std::string name) {
    auto b = engine::ComponentRegistry::Register<T>(std::move(name));
    Table<T, LevelBasedInt, std::int32_t>(b, "_healthMax", &Entity::_healthMax);
    Table<T, LevelBasedInt, std::int32_t>(b, "_healthRecoveryRate", &Entity::_healthRecoveryRate);
    Table<T, LevelBasedInt, std::int32_t>(b, "_manaMax", &Entity::_manaMax);
    Table<T, LevelBasedInt, std::int32_t>(b, "_damage", &Entity::_damage);
    Table<T, LevelBasedInt, std::int32_t>(b, "_defense", &Entity::_defense);
    Table<T, LevelBasedFloat, float>(b, "_blockChance", &Entity::_blockChance);
    Table<T, LevelBasedFloat, float>(b, "_criticalChance", &Entity::_criticalChance);
    Table<T, LevelBasedFloat, float>(b, "_attackSpeed", &Entity::_attackSpeed);
    // The last three fields depend on the others: setHealth and setMana clamp to the maximum of
    // that moment, so a `_health` of 500 applied while the maximum is still 100 is stored as 100.
    // A level below 1 is raised to 1.
    b.Field("invincible", &Entity::invincible)
        .Field("healthRecovery", &Entity::healthRecovery)
        .Field("manaRecovery", &Entity::manaRecovery)
        .Field("baseManaRecoveryRate", &Entity::baseManaRecoveryRate)
        .Field("_fire_attack", &Entity::_fire_attack)
        .Field("_ice_attack", &Entity::_ice_attack)
        .Field("_poison_attack", &Entity::_poison_attack)
        .Field("_lightening_attack", &Entity::_lightening_attack)
        .Field("_fire_rest", &Entity::_fire_rest)
        .Field("_ice_rest", &Entity::_ice_rest)
        .Field("_poison_rest", &Entity::_poison_rest)
        .Field("_lightening_rest", &Entity::_lightening_rest)
        .Field("_blood_steal", &Entity::_blood_steal)
        .Field("damagePopupTemplate", &Entity::damagePopupTemplate)
        .Field("skillTemplates", &Entity::skillTemplates)
        .Field("visRange", &Entity::visRange)
        .template Field<std::int32_t>("level", [](T& e, std::int32_t v) { e.setLevel(std::max(v, 1)); })
        .template Field<std::int32_t>("_health", [](T& e, std::int32_t v) { e.setHealth(v); })
        .template Field<std::int32_t>("_mana", [](T& e, std::int32_t v) { e.setMana(v); });
    return b;
}

}  // namespace creature_fields

using creature_fields::Creature;

}  // namespace zarvo
