// Instant travel (NPC teleports, portal zones, the teleport scroll), the saved place, the
// owner's pet commands and the NPC's pet revival.
//
// Positions from a command are compared with the server's own destinations by exact float
// equality: a 4-byte float travels unchanged, so a client that sends back what it was
// offered always matches, and anything else is refused.
#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/Animator.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "player/PlayerServices.hpp"
#include "player/items/InventoryEdit.hpp"
#include "player/travel/transportManager.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/Npc.hpp"
#include "world/items/PetItem.hpp"
#include "world/services/SoundEffects.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

constexpr std::string_view kTrading = "TRADING";

bool ValidIndex(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

// The targeted NPC when it lives and stands within the player's interaction range.
const Npc* NpcInReach(const Player& p) {
    const Entity* t = p.target();
    if (!t || t->Kind() != EntityKind::Npc || t->health() <= 0) return nullptr;
    return Entity::ClosestDistance(p, *t) <= p.interactionRange ? static_cast<const Npc*>(t) : nullptr;
}

// Travel is for the living, and never in the middle of a trade.
bool MayTravel(const Player& p) { return p.health() > 0 && p.state() != kTrading; }

bool IsTeleportScroll(const ItemSlot& slot) {
    return slot.amount > 0 && csLanguageTrans::Shared().NameContains(slot.item.name(), "TELEPORT_SCROLL");
}

// Warps the player on this map; without an agent it is placed directly. A point off the
// navigation mesh leaves it where it was.
void WarpHere(Player& p, engine::Vector2 position) {
    if (CreatureAgent* agent = p.agent())
        agent->Warp(position);
    else
        p.Owner().SetPosition({position.x, position.y, p.Owner().Position().z});
}

}  // namespace

void Player::Travel(const std::string& sceneName, engine::Vector3 position, std::function<void(bool)> done) {
    const auto tell = [&done](bool travelled) {
        if (done) done(travelled);
    };
    IMapRoom* room = PlayerServices::Current().mapRoom;
    if (!room) {
        if (sceneName != engine::SceneManager::ActiveSceneName()) {
            Logs::Error("Travel of " + Name() + " to '" + sceneName + "' refused: no map room installed");
            return tell(false);
        }
        WarpHere(*this, {position.x, position.y});
        SendTargetWarpEffect();
        return tell(true);
    }
    // The answer may come after the player is gone: it is found again by its object's id.
    const std::uint64_t self = Owner().InstanceId();
    const IMapRoom::Travel travel =
        room->TeleportCharacterToAnotherMap(*this, sceneName, position, [self, done](bool granted) {
            if (!done) return;
            if (auto* p = dynamic_cast<Player*>(Entity::FindByInstanceId(self)); p && !p->IsDestroyed()) done(granted);
        });
    if (travel == IMapRoom::Travel::Warped) {
        SendTargetWarpEffect();
        tell(true);
    } else if (travel == IMapRoom::Travel::Pending) {
        tell(false);
    }
}

void Player::CmdNpcTeleport() {
    if (state() != kIdle) return;
    const Npc* npc = NpcInReach(*this);
    if (!npc || !npc->teleportTo || npc->teleportTo->IsDestroyed()) return;
    WarpHere(*this, npc->teleportTo->Position().XY());
    SendTargetWarpEffect();
}

void Player::CmdNpcTeleportExt(std::string target_scene_name, engine::Vector3 _position) {
    if (!MayTravel(*this)) return;
    const Npc* npc = NpcInReach(*this);
    if (!npc || !npc->OffersSceneTeleport() || npc->teleport_scene != target_scene_name) return;
    const auto& offered = npc->teleport_position;
    if (std::find(offered.begin(), offered.end(), _position) == offered.end()) return;
    Travel(target_scene_name, _position, {});
}

void Player::CmdTownPortal(engine::Vector2 pos) {
    if (!MayTravel(*this)) return;
    const engine::Bounds2D body = Bounds();
    for (const engine::Collider2D* hit : engine::Physics2D::OverlapBoxAll(body.Center(), body.Size())) {
        if (!hit->isTrigger) continue;
        const auto* zone = hit->Owner().GetComponent<transportManager>();
        if (!zone || !zone->Admits(pos, level())) continue;
        WarpHere(*this, pos);
        SendTargetWarpEffect();
        return;
    }
}

void Player::CmdMapTeleport(std::string target_scene_name, engine::Vector3 _position) {
    if (!MayTravel(*this) || GetTeleportScrollAmount() <= 0) return;
    const GameConfig* config = GameConfig::Instance();
    if (!config) return;
    const auto& entries = config->spawnmap;
    const bool offered = std::any_of(entries.begin(), entries.end(), [&](const SpawnMapInfo& e) {
        return e.scene == target_scene_name && e.position == _position && level() >= e.ReqLevel;
    });
    if (!offered) return;
    // The scroll is taken before the master is asked, so that it cannot be sold, traded or
    // dropped while the request is out; a travel that will not happen gives it back.
    const auto& slots = inventory();
    const auto scrollAt = std::find_if(slots.begin(), slots.end(), IsTeleportScroll);
    const auto index = static_cast<std::size_t>(scrollAt - slots.begin());
    ItemSlot slot = *scrollAt;
    const Item scroll = slot.item;
    slot.DecreaseAmount(1);
    InventorySet(index, slot);
    Travel(target_scene_name, _position, [this, index, scroll](bool travelled) {
        if (!travelled) GiveBackTeleportScroll(index, scroll);
    });
}

void Player::GiveBackTeleportScroll(std::size_t index, const Item& scroll) {
    // Into the slot it came from while that slot holds the same scroll or nothing, else
    // wherever the inventory's stacking rules find room.
    if (index < inventory().size()) {
        ItemSlot slot = inventory()[index];
        if (slot.IsEmpty() || (slot.item == scroll && slot.amount < slot.item.maxStack())) {
            slot.item = scroll;
            slot.amount = slot.IsEmpty() ? 1 : slot.amount + 1;
            InventorySet(index, slot);
            return;
        }
    }
    InventoryEdit edit(*this);
    if (!edit->Add(scroll, 1))
        Logs::Warn(Name() + "'s teleport scroll for a refused travel found no room and is lost");
}

void Player::TargetWarpEffect(Connection*) {
    if (!WorldNetwork::ClientOnly("System.Void Player::TargetWarpEffect(Mirror.NetworkConnection)")) return;
    LocalWarpEffect();
    // The music follows the place the player arrived at.
    if (engine::MethodRegistry::Find(typeid(Player), "PlayBGM")) Invoke("PlayBGM", 0.5);
}

void Player::LocalWarpEffect() {
    if (!WorldNetwork::ClientOnly("System.Void Player::LocalWarpEffect()")) return;
    SoundEffects::instance().PlayEffect("Shield");
    if (auto* animator = Owner().GetComponentInChildren<engine::Animator>()) {
        animator->SetInteger("Direction", 3);
        animator->SetTrigger("teleport");
    }
}

std::string Player::CurrentMap() const { return isTeleporting ? teleportingMap : savedCurrentMap; }

engine::Vector3 Player::CurrentPosition() const { return isTeleporting ? teleportingPosition : Owner().Position(); }

std::int32_t Player::GetTeleportScrollAmount() const {
    std::int64_t total = 0;
    for (const ItemSlot& slot : inventory())
        if (IsTeleportScroll(slot)) total += slot.amount;
    return static_cast<std::int32_t>(std::min<std::int64_t>(total, std::numeric_limits<std::int32_t>::max()));
}

// --- pets --------------------------------------------------------------------------------------

Pet* Player::activePetComponent() const {
    Entity* pet = activePet();
    return pet && pet->Kind() == EntityKind::Pet ? static_cast<Pet*>(pet) : nullptr;
}

engine::Vector2 Player::petDestination() const {
    // Without a rotation the player's right is +x.
    return Position2D() - engine::Vector2{Bounds().Size().x, 0};
}

engine::Color Player::PetOwnerLabelColor(const Entity* localPlayer) const {
    if (IsMurderer()) return nameOverlayMurdererColor;
    if (IsOffender()) return nameOverlayOffenderColor;
    if (const auto* local = dynamic_cast<const Player*>(localPlayer);
        local && local->party.members && local->party.GetMemberIndex(Name()) >= 0)
        return nameOverlayPartyColor;
    return nameOverlayDefaultColor;
}

void Player::SyncActivePetToItem() {
    if (Pet* pet = activePetComponent()) pet->SyncToOwnerPetItem();
}

void Player::CmdPetSetAutoAttack(bool value) {
    if (Pet* pet = activePetComponent()) pet->setAutoAttack(value);
}

void Player::CmdPetSetDefendOwner(bool value) {
    if (Pet* pet = activePetComponent()) pet->setDefendOwner(value);
}

bool Player::CanUnsummonPet() const {
    const Pet* pet = activePetComponent();
    const auto walking = [](const Entity& e) { return e.state() == kIdle || e.state() == kMoving; };
    return pet && walking(*this) && walking(*pet);
}

void Player::CmdPetUnsummon() {
    if (!CanUnsummonPet()) return;
    Pet* pet = activePetComponent();
    pet->ReleaseOwnerPetItem();
    WorldNetwork::Get().Unspawn(pet->Owner());
    setActivePet(nullptr);
}

void Player::CmdNpcRevivePet(std::int32_t index) {
    if (state() != kIdle) return;
    const Npc* npc = NpcInReach(*this);
    if (!npc || !npc->offersPetRevive || !ValidIndex(index, inventory().size())) return;
    const auto at = static_cast<std::size_t>(index);
    ItemSlot slot = inventory()[at];
    if (slot.amount <= 0) return;
    const auto* data = dynamic_cast<const PetItem*>(slot.item.data());
    if (!data || slot.item.petHealth != 0) return;
    const Pet::TemplateInfo* pet = Pet::FindTemplate(data->petTemplate);
    if (!pet || pet->revivePrice < 0 || gold() < pet->revivePrice) return;
    setGold(gold() - pet->revivePrice);
    slot.item.petHealth = pet->healthMax;
    InventorySet(at, slot);
}

}  // namespace zarvo
