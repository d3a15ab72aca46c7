#pragma once
// What using an item reads and changes of the creature that uses it (the player on the map
// server). The player kind implements it; the item kinds only call it.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/Vector3.hpp"
#include "engine/random/Random.hpp"
#include "world/ObjectHandle.hpp"
#include "world/items/Inventory.hpp"

namespace zarvo {

class IItemUser {
public:
    virtual ~IItemUser() = default;

    virtual const std::string& ClassName() const = 0;
    virtual std::int32_t Level() const = 0;
    // Whether the user's state lets it use items now (alive, not trading, ...).
    virtual bool CanUseItems() const = 0;

    virtual Inventory& GetInventory() = 0;
    virtual Inventory& GetEquipment() = 0;
    // The category text that equipment slot `index` requires; empty accepts nothing.
    virtual std::string_view RequiredCategory(std::size_t equipmentIndex) const = 0;

    // Health and mana setters keep the values within 0 and the maximum.
    virtual std::int32_t Health() const = 0;
    virtual std::int32_t HealthMax() const = 0;
    virtual void SetHealth(std::int32_t value) = 0;
    virtual std::int32_t Mana() const = 0;
    virtual std::int32_t ManaMax() const = 0;
    virtual void SetMana(std::int32_t value) = 0;
    // The experience setter handles level gains.
    virtual std::int64_t Experience() const = 0;
    virtual std::int64_t ExperienceMax() const = 0;
    virtual void SetExperience(std::int64_t value) = 0;

    // The active pet's health, when a pet is out.
    virtual bool HasActivePet() const = 0;
    virtual std::int32_t PetHealth() const = 0;
    virtual std::int32_t PetHealthMax() const = 0;
    virtual void SetPetHealth(std::int32_t value) = 0;

    virtual engine::Vector3 Position() const = 0;
    // Creates the pet of `petTemplate` at the user's pet destination, owned by the user, with
    // (in this order) level, experience, then health, spawns it for the clients and makes it
    // the active pet. None when it could not be made.
    virtual ObjectHandle SummonPet(const std::string& petTemplate, std::int32_t level, std::int64_t experience,
                                   std::int32_t health) = 0;
    // Creates a monster of `monsterTemplate` at `position`, named after the template, and
    // spawns it for the clients.
    virtual void SpawnMonster(const std::string& monsterTemplate, engine::Vector3 position) = 0;
    // The random source of the user's world (seeded per map server, or by a test).
    virtual engine::Random& RandomSource() = 0;
};

}  // namespace zarvo
