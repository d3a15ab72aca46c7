#pragma once
// The player's inventory and equipment as the item rules see them (IItemUser), for the
// length of one command on the map server. It copies both lists when made; every slot
// the rules write back goes at once into the player's synchronised list (and so to the
// clients), so the copy and the player stay equal as long as the command changes the
// lists only through it. Make a fresh one per command; never keep one across frames.
//
// Also the item tests that several commands share: the acting state and a pet that is out.
// Main loop only.
#include <cstdint>
#include <string>
#include <string_view>

#include "world/items/IItemUser.hpp"
#include "world/items/Inventory.hpp"

namespace zarvo {

class Player;
struct Item;

class PlayerItems final : public IItemUser {
public:
    explicit PlayerItems(Player& player);

    // "IDLE", "MOVING" or "CASTING": alive, and not trading.
    static bool InActingState(const Player& player);
    // The item's pet is summoned (its object is there, alive or dead).
    static bool PetSummoned(const Item& item);
    // The item's pet is summoned and alive.
    static bool PetOut(const Item& item);

    const std::string& ClassName() const override;
    std::int32_t Level() const override;
    bool CanUseItems() const override { return InActingState(player_); }
    Inventory& GetInventory() override { return inventory_; }
    Inventory& GetEquipment() override { return equipment_; }
    std::string_view RequiredCategory(std::size_t equipmentIndex) const override;
    std::int32_t Health() const override;
    std::int32_t HealthMax() const override;
    void SetHealth(std::int32_t value) override;
    std::int32_t Mana() const override;
    std::int32_t ManaMax() const override;
    void SetMana(std::int32_t value) override;
    std::int64_t Experience() const override;
    std::int64_t ExperienceMax() const override;
    void SetExperience(std::int64_t value) override;
    bool HasActivePet() const override;
    std::int32_t PetHealth() const override;
    std::int32_t PetHealthMax() const override;
    void SetPetHealth(std::int32_t value) override;
    engine::Vector3 Position() const override;
    // Pets and monster scrolls are summoned by the pet rules of the player; until a kind
    // installs them here they log and make nothing.
    ObjectHandle SummonPet(const std::string& petTemplate, std::int32_t level, std::int64_t experience,
                           std::int32_t health) override;
    void SpawnMonster(const std::string& monsterTemplate, engine::Vector3 position) override;
    engine::Random& RandomSource() override;

private:
    Player& player_;
    Inventory inventory_;
    Inventory equipment_;
};

}  // namespace zarvo
