#include "replication/LayerWorldNetwork.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkProximityChecker.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "replication/CorvinLimitWorkaround.hpp"
#include "replication/WorldStates.hpp"
#include "world/creatures/Monster.hpp"

namespace zarvo {
namespace {

using engine::net::NetworkIdentity;
using engine::net::NetworkSides;

// The list change message: packed net id, packed list hash, op byte, packed index, element.
constexpr std::uint16_t kListChangeMessage = 9;

const NetworkIdentity* IdentityOf(const engine::GameObject& object) { return object.GetComponent<NetworkIdentity>(); }

// The element at `index` of the creature's list of `hash` (an empty element when the op
// carries none or the index is past the end); false for a hash that is no list of it.
template <class R>
void WriteElement(engine::NetworkWriter& w, const std::vector<R>& list, SyncListOp op, std::size_t index) {
    const bool carries = op != SyncListOp::Clear && op != SyncListOp::RemoveAt && index < list.size();
    const std::vector<std::uint8_t> bytes = engine::NetWrite(carries ? list[index] : R{});
    for (std::uint8_t b : bytes) w.WriteByte(b);
}

bool WriteEntityElement(engine::NetworkWriter& w, const Entity& e, std::uint32_t hash, SyncListOp op,
                        std::size_t index) {
    switch (hash) {
        case Entity::kSkillsHash:
            WriteElement(w, e.skills(), op, index);
            return true;
        case Entity::kBuffsHash:
            WriteElement(w, e.buffs(), op, index);
            return true;
        case Entity::kInventoryHash:
            WriteElement(w, e.inventory(), op, index);
            return true;
        default:
            break;
    }
    const auto* player = dynamic_cast<const Player*>(&e);
    if (!player) return false;
    switch (hash) {
        case Player::kEquipmentHash:
            WriteElement(w, player->equipment(), op, index);
            return true;
        case Player::kQuestsHash:
            WriteElement(w, player->quests(), op, index);
            return true;
        case Player::kTradeOfferItemsHash: {
            const auto& list = player->tradeOfferItems();
            const bool carries = op != SyncListOp::Clear && op != SyncListOp::RemoveAt && index < list.size();
            WritePackedInt(w, carries ? list[index] : 0);
            return true;
        }
        default:
            return false;
    }
}

// A client's creature applies a change of one of its lists (a player has lists of its own).
bool ApplyEntityListChange(Entity& e, std::uint32_t hash, SyncListOp op, std::size_t index,
                           engine::NetworkReader& element) {
    if (auto* player = dynamic_cast<Player*>(&e)) return player->ApplyListChange(hash, op, index, element);
    return e.ApplyListChange(hash, op, index, element);
}

// The field name of a creature list, for the log.
std::string ListName(std::uint32_t hash) {
    switch (hash) {
        case Entity::kSkillsHash:
            return "skills";
        case Entity::kBuffsHash:
            return "buffs";
        case Entity::kInventoryHash:
            return "inventory";
        case Player::kEquipmentHash:
            return "equipment";
        case Player::kQuestsHash:
            return "quests";
        case Player::kTradeOfferItemsHash:
            return "tradeOfferItems";
        default:
            return std::to_string(hash);
    }
}

}  // namespace

engine::Event<Entity&, std::uint32_t, SyncListOp, std::size_t>& ClientListChanged() {
    static engine::Event<Entity&, std::uint32_t, SyncListOp, std::size_t> changed;
    return changed;
}

bool LayerWorldNetwork::IsServer() const { return NetworkSides::Current().IsServer(); }
bool LayerWorldNetwork::IsClient() const { return NetworkSides::Current().IsClient(); }

std::optional<std::size_t> LayerWorldNetwork::ObserverCount(const engine::GameObject& object) const {
    if (!IsServer()) return std::nullopt;
    // The proximity component's count is the identity's observers too: one look-up suffices.
    const NetworkIdentity* identity = IdentityOf(object);
    if (!identity) return std::nullopt;
    return identity->Observers().size();
}

std::vector<std::uint32_t> LayerWorldNetwork::ObserverConnections(const engine::GameObject& object) const {
    const NetworkIdentity* identity = IsServer() ? IdentityOf(object) : nullptr;
    if (!identity) return {};
    return {identity->Observers().begin(), identity->Observers().end()};
}

std::optional<std::uint32_t> LayerWorldNetwork::OwnerConnection(const engine::GameObject& object) const {
    const NetworkIdentity* identity = IdentityOf(object);
    return identity ? identity->OwnerConnection() : std::nullopt;
}

std::uint32_t LayerWorldNetwork::NetId(const engine::GameObject& object) const {
    const NetworkIdentity* identity = IdentityOf(object);
    return identity ? identity->NetId() : 0;
}

engine::GameObject* LayerWorldNetwork::FindObject(std::uint32_t netId) const {
    const NetworkSides& sides = NetworkSides::Current();
    // A client resolves to its own copies only (a host's copies are not the server's objects).
    NetworkIdentity* identity = sides.clientObjects   ? sides.clientObjects->Find(netId)
                                : sides.serverObjects ? sides.serverObjects->Find(netId)
                                                      : nullptr;
    return identity ? &identity->Owner() : nullptr;
}

void LayerWorldNetwork::SendClientCall(const engine::GameObject& object, const ClientCallInfo& call,
                                       std::vector<std::uint8_t> arguments) {
    const NetworkIdentity* identity = IdentityOf(object);
    if (!identity) {
        Logs::Error(std::string(call.name) + " called on " + object.Name() + ", which has no network identity");
        return;
    }
    const engine::net::RemoteEntry entry{engine::net::RemoteKind::ClientCall,     call.hash, call.name,
                                         static_cast<std::uint8_t>(call.channel), nullptr,   {}};
    engine::net::SendRemote(entry, *identity, std::move(arguments), nullptr);
}

void LayerWorldNetwork::Spawn(engine::GameObject& object) {
    auto* identity = object.GetComponent<NetworkIdentity>();
    engine::net::ServerObjects* objects = NetworkSides::Current().serverObjects;
    if (!identity || !objects) {
        Logs::Error("Spawn of " + object.Name() + " without a network identity or a running server");
        return;
    }
    objects->Spawn(*identity);
}

void LayerWorldNetwork::Unspawn(engine::GameObject& object) {
    if (auto* identity = object.GetComponent<NetworkIdentity>())
        if (engine::net::ServerObjects* objects = NetworkSides::Current().serverObjects) objects->Unspawn(*identity);
    engine::Destroy(object);
}

void LayerWorldNetwork::SetHidden(engine::GameObject& object, bool hidden) {
    auto* checker = object.GetComponent<engine::net::NetworkProximityChecker>();
    if (!checker || checker->forceHidden == hidden) return;
    checker->forceHidden = hidden;
    NetworkIdentity* identity = object.GetComponent<NetworkIdentity>();
    engine::net::ServerObjects* objects = NetworkSides::Current().serverObjects;
    // Hiding takes the object from its observers now. Showing waits for the next periodic
    // rebuild: a creature shown as it respawns is moved to its start point in the same step,
    // and its new observers should first see it there.
    if (hidden && identity && identity->NetId() != 0 && objects) objects->RebuildObservers(*identity, false);
}

void LayerWorldNetwork::ListChanged(const engine::Component& owner, std::uint32_t listHash, SyncListOp op,
                                    std::size_t index) {
    const NetworkSides& sides = NetworkSides::Current();
    const NetworkIdentity* identity = IdentityOf(owner.Owner());
    const auto* entity = dynamic_cast<const Entity*>(&owner);
    if (!sides.server || !identity || identity->NetId() == 0 || !entity) return;
    engine::NetworkWriter w;
    w.WritePackedUInt32(identity->NetId());
    w.WritePackedUInt32(listHash);
    w.WriteByte(static_cast<std::uint8_t>(op));
    w.WritePackedUInt32(op == SyncListOp::Clear || op == SyncListOp::Remove ? 0 : static_cast<std::uint32_t>(index));
    if (!WriteEntityElement(w, *entity, listHash, op, index)) {
        Logs::Error("List change of an unknown list " + std::to_string(listHash) + " on " + owner.Owner().Name());
        return;
    }
    std::uint8_t channel = 0;
    if (const auto* state = owner.GetComponent<EntityState>())
        channel = state->syncChannel;
    else if (const auto* playerState = owner.GetComponent<PlayerState>())
        channel = playerState->syncChannel;
    for (std::uint32_t observer : identity->Observers()) {
        engine::net::NetworkConnection* connection = sides.server->Find(observer);
        if (connection && connection->IsReady()) connection->Send(kListChangeMessage, w.Bytes(), channel);
    }
}

void ListenForWorldLists(engine::net::NetworkClient& client, engine::net::ClientObjects& objects) {
    client.Handlers().Register(
        kListChangeMessage, [&objects](engine::net::NetworkConnection&, std::span<const std::uint8_t> payload) {
            engine::NetworkReader reader(payload);
            const std::uint32_t netId = reader.ReadPackedUInt32();
            const std::uint32_t hash = reader.ReadPackedUInt32();
            const std::uint8_t op = reader.ReadByte();
            const std::uint32_t index = reader.ReadPackedUInt32();
            if (!NetworkSides::Current().IsClient()) {
                Logs::Error("SyncList " + ListName(hash) + " called on server.");
                return;
            }
            NetworkIdentity* identity = objects.Find(netId);
            if (CorvinLimitWorkaround::IsMirrorList(hash)) {
                auto* mirror = identity ? identity->Owner().GetComponent<CorvinLimitWorkaround>() : nullptr;
                if (mirror && !mirror->ApplyListChange(hash, op, index, reader))
                    Logs::Warn("Mirror list change " + std::to_string(op) + " at " + std::to_string(index) +
                               " dropped: it does not fit the list");
                return;
            }
            Entity* entity = identity ? identity->Owner().GetComponent<Entity>() : nullptr;
            if (!entity) return;  // not (or no longer) shown to this client
            const std::string what = "List change " + std::to_string(op) + " at " + std::to_string(index) +
                                     " of list " + std::to_string(hash) + " on " + entity->Owner().Name();
            if (op > static_cast<std::uint8_t>(SyncListOp::Dirty)) {
                Logs::Warn(what + " dropped: no such operation");
                return;
            }
            // The element is read whole before the list changes, so one that does not read changes nothing.
            if (!ApplyEntityListChange(*entity, hash, static_cast<SyncListOp>(op), index, reader)) {
                Logs::Warn(what + " dropped: it does not fit the list");
                return;
            }
            if (reader.Remaining() != 0) Logs::Warn(what + ": bytes left after the element");
            ClientListChanged().Invoke(*entity, hash, static_cast<SyncListOp>(op), index);
        });
}

void RegisterWorldRemotes() {
    using engine::net::Register;
    using engine::net::Remote;
    using engine::net::RemoteKind;
    constexpr const ClientCallInfo& damage = Entity::kRpcOnDamageReceived;
    constexpr const ClientCallInfo& audio = Monster::kRpcAudioEffect;
    Register(Remote<&Entity::RpcOnDamageReceived>{RemoteKind::ClientCall, damage.hash, damage.name,
                                                  static_cast<std::uint8_t>(damage.channel)});
    Register(Remote<&Monster::RpcAudioEffect>{RemoteKind::ClientCall, audio.hash, audio.name,
                                              static_cast<std::uint8_t>(audio.channel)});
}

}  // namespace zarvo
