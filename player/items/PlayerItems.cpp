/*
 * Gives item code a view of one player through which it reads and changes what using or equipping
 * an item touches. The inventory and equipment are copied at construction, and each slot changed
 * in a copy is written straight back to the player; the other values are read from and set on the
 * player directly. The copies don't follow later changes made on the player itself, so an object
 * serves one operation and must not outlive its player. Summoning a pet and spawning a monster
 * also pass through here.
 */
#include "player/items/PlayerItems.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Pet.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/services/WorldRandom.hpp"

namespace zarvo {

// Both copies are filled before the callbacks are set, so the filling itself can't write to the
// player. The callbacks capture this object's address and read the slot back from its own copy.
PlayerItems::PlayerItems(Player& player) : player_(player) {
    inventory_.Assign(player.inventory());
    equipment_.Assign(player.equipment());
    inventory_.SetOnChanged([this](std::size_t i) { player_.InventorySet(i, inventory_[i]); });
    equipment_.SetOnChanged([this](std::size_t i) { player_.EquipmentSet(i, equipment_[i]); });
}

bool PlayerItems::InActingState(const Player& player) {
    const std::string& s = player.state();
    return s == Entity::kIdle || s == Entity::kMoving || s == Entity::kCasting;
}

namespace {
// Resolves the item's stored net id afresh on each call, so a pet that has since gone or been
// destroyed yields null, not a stale pointer.
const Entity* SummonedPet(const Item& item) {
    if (!item.petSummoned) return nullptr;
    const engine::GameObject* object = WorldNetwork::Get().FindObject(item.petSummoned.netId);
    const Entity* pet = object ? object->GetComponent<Entity>() : nullptr;
    return pet && !pet->IsDestroyed() ? pet : nullptr;
}
}  // namespace

bool PlayerItems::PetSummoned(const Item& item) { return SummonedPet(item) != nullptr; }

// Stricter than PetSummoned: a pet at 0 health still counts as summoned but not as out, so it
// doesn't keep its item from being moved to the trash.
bool PlayerItems::PetOut(const Item& item) {
    const Entity* pet = SummonedPet(item);
    return pet && pet->health() > 0;
}

const std::string& PlayerItems::ClassName() const { return player_.className(); }
std::int32_t PlayerItems::Level() const { return player_.level(); }

// The view points into the player's own slot table and is valid only while that string is
// unchanged. An index past the table gives an empty view.
std::string_view PlayerItems::RequiredCategory(std::size_t equipmentIndex) const {
    return equipmentIndex < player_.equipmentInfo.size()
               ? std::string_view(player_.equipmentInfo[equipmentIndex].requiredCategory)
               : std::string_view();
}

std::int32_t PlayerItems::Health() const { return player_.health(); }
std::int32_t PlayerItems::HealthMax() const { return player_.healthMax(); }
void PlayerItems::SetHealth(std::int32_t value) { player_.setHealth(value); }
std::int32_t PlayerItems::Mana() const { return player_.mana(); }
std::int32_t PlayerItems::ManaMax() const { return player_.manaMax(); }
void PlayerItems::SetMana(std::int32_t value) { player_.setMana(value); }
std::int64_t PlayerItems::Experience() const { return player_.experienceField(); }
std::int64_t PlayerItems::ExperienceMax() const { return player_.experienceMax(); }
void PlayerItems::SetExperience(std::int64_t value) { player_.setExperience(value); }

bool PlayerItems::HasActivePet() const { return player_.activePet() != nullptr; }
// Returns 0 both for no pet and for a dead one; HasActivePet tells them apart.
std::int32_t PlayerItems::PetHealth() const {
    const Entity* pet = player_.activePet();
    return pet ? pet->health() : 0;
}
std::int32_t PlayerItems::PetHealthMax() const {
    const Entity* pet = player_.activePet();
    return pet ? pet->healthMax() : 0;
}
void PlayerItems::SetPetHealth(std::int32_t value) {
    if (Entity* pet = player_.activePet()) pet->setHealth(value);
}

engine::Vector3 PlayerItems::Position() const { return player_.Owner().Position(); }

ObjectHandle PlayerItems::SummonPet(const std::string& petTemplate, std::int32_t level, std::int64_t experience,
                                    std::int32_t health) {
    Pet* pet = Pet::Summon(petTemplate, player_, player_.petDestination(), level, experience, health);
    // On failure the player's active pet stays as it was and the caller gets an empty handle.
    if (!pet) return {};
    player_.setActivePet(pet);
    return ObjectHandle{WorldNetwork::Get().NetId(pet->Owner())};
}

void PlayerItems::SpawnMonster(const std::string& monsterTemplate, engine::Vector3 at) {
    std::string error;
    engine::GameObject* object = engine::SceneReader::Instantiate(monsterTemplate, at, error);
    // An object that loaded but has no Monster component is destroyed here, before it is ever
    // spawned on the network.
    if (!object || !object->GetComponent<Monster>()) {
        if (object) engine::Destroy(*object);
        Logs::Warn("monster " + monsterTemplate + " not spawned: " + (error.empty() ? "no monster" : error));
        return;
    }
    object->SetName(monsterTemplate);
    WorldNetwork::Get().Spawn(*object);
}

engine::Random& PlayerItems::RandomSource() { return WorldRandom::Get(); }

}  // namespace zarvo
