/*
 * Links the world's code to the network layer: it answers who observes or owns an object, spawns,
 * hides and removes objects, and carries changes of creature lists to clients. On the server
 * ListChanged and SendWholeList have WriteListChange encode a change and send it to ready
 * observers. On a client the handler set up by ListenForWorldLists reads the parts in the same
 * order and applies the change to the object's mirror or creature. The running side is looked up
 * through NetworkSides::Current() when needed, so nothing about it is kept here.
 */
#include "replication/LayerWorldNetwork.hpp"

#include <string>
#include <type_traits>

#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkProximityChecker.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "framework/logging/Logs.hpp"
#include "player/Player.hpp"
#include "replication/CorvinLimitWorkaround.hpp"
#include "replication/NetworkTime.hpp"
#include "replication/WorldStates.hpp"
#include "world/creatures/Monster.hpp"

namespace zarvo {
namespace {

using engine::net::NetworkIdentity;
using engine::net::NetworkSides;

// The list change message: packed net id, packed list hash, op byte, packed index, element.
constexpr std::uint16_t kListChangeMessage = 9;

const NetworkIdentity* IdentityOf(const engine::GameObject& object) { return object.GetComponent<NetworkIdentity>(); }

// Calls `f` with the creature's list of `hash` (a player has lists of its own); false for
// a hash that is no list of it.
template <class F>
bool WithList(const Entity& e, std::uint32_t hash, F&& f) {
    // The lists may differ in element type, so f must be a generic callable that accepts each of
    // them. The hashes of Entity are tried first, the player's own only after the cast succeeds.
    switch (hash) {
        case Entity::kSkillsHash:
            f(e.skills());
            return true;
        case Entity::kBuffsHash:
            f(e.buffs());
            return true;
        case Entity::kInventoryHash:
            f(e.inventory());
            return true;
        default:
            break;
    }
    const auto* player = dynamic_cast<const Player*>(&e);
    if (!player) return false;
    switch (hash) {
        case Player::kEquipmentHash:
            f(player->equipment());
            return true;
        case Player::kQuestsHash:
            f(player->quests());
            return true;
        case Player::kTradeOfferItemsHash:
            f(player->tradeOfferItems());
            return true;
        default:
            return false;
    }
}

template <class R>
void WriteElement(engine::NetworkWriter& w, const R& element) {
    for (std::uint8_t b : engine::NetWrite(element)) w.WriteByte(b);
}
// For an int32 element this non-template overload is preferred to the template above, so such
// lists take the packed form and not that of NetWrite.
void WriteElement(engine::NetworkWriter& w, std::int32_t element) { WritePackedInt(w, element); }

// A list change message of the creature: packed net id, packed hash, op, packed index, then
// the element at `index` (an empty one when the op carries none or the index is past the
// end); false for a hash that is no list of it.
bool WriteListChange(engine::NetworkWriter& w, const NetworkIdentity& identity, const Entity& e, std::uint32_t hash,
                     SyncListOp op, std::size_t index) {
    // The order must stay that of the handler in ListenForWorldLists. These parts are written
    // before the hash is checked, so after a false result the writer holds a message without an
    // element, which callers must not send.
    w.WritePackedUInt32(identity.NetId());
    w.WritePackedUInt32(hash);
    w.WriteByte(static_cast<std::uint8_t>(op));
    // Remove with index 3 in a list of five writes index 0 and the element at 3; RemoveAt with 3
    // writes index 3 and an empty element.
    w.WritePackedUInt32(op == SyncListOp::Clear || op == SyncListOp::Remove ? 0 : static_cast<std::uint32_t>(index));
    return WithList(e, hash, [&](const auto& list) {
        using R = typename std::decay_t<decltype(list)>::value_type;
        // An element is written in every case, so the message has the same shape for every op.
        const bool carries = op != SyncListOp::Clear && op != SyncListOp::RemoveAt && index < list.size();
        WriteElement(w, carries ? list[index] : R{});
    });
}

// The table entry of the creature's list of `hash`, none for a hash that is no list of it.
template <class F>
bool WithListField(const Entity& e, std::uint32_t hash, F&& f) {
    if (const SyncField<Entity>* field = FindSyncList(Entity::SyncFields(), hash)) {
        f(*field, e);
        return true;
    }
    const auto* player = dynamic_cast<const Player*>(&e);
    const SyncField<Player>* field = player ? FindSyncList(Player::SyncFields(), hash) : nullptr;
    if (field) f(*field, *player);
    return field != nullptr;
}

// Whether the connection reads the creature's list of `hash` (its audience in the tables).
bool ReadsList(const Entity& e, const NetworkIdentity& identity, std::uint32_t hash, std::uint32_t connection) {
    // Stays true for a list without a table entry: such a list counts as open to every observer.
    bool reads = true;
    WithListField(e, hash, [&](const auto& field, const auto& level) {
        reads = ReadsSyncField(field, level, &identity, connection);
    });
    return reads;
}

// The channel of the creature's state component, which its list changes take.
std::uint8_t ListChannel(const engine::Component& owner) {
    if (const auto* state = owner.GetComponent<EntityState>()) return state->syncChannel;
    if (const auto* playerState = owner.GetComponent<PlayerState>()) return playerState->syncChannel;
    return 0;
}

// A client's creature applies a change of one of its lists (a player has lists of its own).
bool ApplyEntityListChange(Entity& e, std::uint32_t hash, SyncListOp op, std::size_t index,
                           engine::NetworkReader& element) {
    if (auto* player = dynamic_cast<Player*>(&e)) return player->ApplyListChange(hash, op, index, element);
    return e.ApplyListChange(hash, op, index, element);
}

// The field name of a creature list, for the log.
std::string ListName(std::uint32_t hash) {
    // Needs just the tables and no creature, so the handler can name a list before it has looked
    // for the object. An unknown hash comes back as decimal digits.
    for (const auto& field : Entity::SyncFields())
        if (field.type == SyncType::List && field.listHash == hash) return std::string(field.name);
    for (const auto& field : Player::SyncFields())
        if (field.type == SyncType::List && field.listHash == hash) return std::string(field.name);
    return std::to_string(hash);
}

}  // namespace

// Raised by the client's handler after a creature's list has taken a change, so listeners see the
// new content; changes of mirror lists do not raise it. The event is created at the first call and
// lives until the program ends.
engine::Event<Entity&, std::uint32_t, SyncListOp, std::size_t>& ClientListChanged() {
    static engine::Event<Entity&, std::uint32_t, SyncListOp, std::size_t> changed;
    return changed;
}

bool LayerWorldNetwork::IsServer() const { return NetworkSides::Current().IsServer(); }
bool LayerWorldNetwork::IsClient() const { return NetworkSides::Current().IsClient(); }

double LayerWorldNetwork::ServerClockOffset() const { return NetworkTime::offset(); }

// No value means that the question cannot be answered here, while 0 means a server object that
// nobody observes.
std::optional<std::size_t> LayerWorldNetwork::ObserverCount(const engine::GameObject& object) const {
    if (!IsServer()) return std::nullopt;
    // The proximity component's count is the identity's observers too: one look-up suffices.
    const NetworkIdentity* identity = IdentityOf(object);
    if (!identity) return std::nullopt;
    return identity->Observers().size();
}

// The ids are copied, so a caller may go through them while observers come and go. An empty result
// stands for no observers, no identity and no server alike.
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

// There is no second try: when client objects exist and lack the id the answer is null, even if
// the server objects hold it.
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

// The network side lets go first, while the identity still exists. The object is destroyed in any
// case, also without an identity or a running server.
void LayerWorldNetwork::Unspawn(engine::GameObject& object) {
    if (auto* identity = object.GetComponent<NetworkIdentity>())
        if (engine::net::ServerObjects* objects = NetworkSides::Current().serverObjects) objects->Unspawn(*identity);
    engine::Destroy(object);
}

void LayerWorldNetwork::SetHidden(engine::GameObject& object, bool hidden) {
    auto* checker = object.GetComponent<engine::net::NetworkProximityChecker>();
    // A repeated call with the same value ends here and causes no second rebuild; an object
    // without a checker is left unchanged.
    if (!checker || checker->forceHidden == hidden) return;
    checker->forceHidden = hidden;
    NetworkIdentity* identity = object.GetComponent<NetworkIdentity>();
    engine::net::ServerObjects* objects = NetworkSides::Current().serverObjects;
    // Hiding takes the object from its observers now. Showing waits for the next periodic
    // rebuild: a creature shown as it respawns is moved to its start point in the same step,
    // and its new observers should first see it there.
    if (hidden && identity && identity->NetId() != 0 && objects) objects->RebuildObservers(*identity, false);
}

// The element is read from the list at the time of this call, so for an add, an insert or a set
// the list must already hold the new element at index. An index past the end sends an empty
// element.
void LayerWorldNetwork::ListChanged(const engine::Component& owner, std::uint32_t listHash, SyncListOp op,
                                    std::size_t index) {
    const NetworkSides& sides = NetworkSides::Current();
    const NetworkIdentity* identity = IdentityOf(owner.Owner());
    const auto* entity = dynamic_cast<const Entity*>(&owner);
    if (!sides.server || !identity || identity->NetId() == 0 || !entity) return;
    engine::NetworkWriter w;
    if (!WriteListChange(w, *identity, *entity, listHash, op, index)) {
        Logs::Error("List change of an unknown list " + std::to_string(listHash) + " on " + owner.Owner().Name());
        return;
    }
    const std::uint8_t channel = ListChannel(owner);
    // The message is encoded once and the same bytes go to each receiver. The list's audience is
    // tested per connection, so a list with a limited audience reaches just the observers who read
    // it.
    for (std::uint32_t observer : identity->Observers()) {
        engine::net::NetworkConnection* connection = sides.server->Find(observer);
        if (connection && connection->IsReady() && ReadsList(*entity, *identity, listHash, observer))
            connection->Send(kListChangeMessage, w.Bytes(), channel);
    }
}

// With whole set the client's list is rebuilt: a list of three goes out as Clear, Add 0, Add 1,
// Add 2, four messages in all. Otherwise the Clear alone is sent and the client's list ends up
// empty. Unlike ListChanged this does not ask ReadsList, so the caller decides whether the
// connection may have the content.
void SendWholeList(const engine::Component& owner, std::uint32_t listHash, std::uint32_t connection, bool whole) {
    const NetworkSides& sides = NetworkSides::Current();
    const NetworkIdentity* identity = IdentityOf(owner.Owner());
    const auto* entity = dynamic_cast<const Entity*>(&owner);
    if (!sides.server || !identity || identity->NetId() == 0 || !entity || !identity->Observers().count(connection))
        return;
    engine::net::NetworkConnection* to = sides.server->Find(connection);
    if (!to || !to->IsReady()) return;
    const std::uint8_t channel = ListChannel(owner);
    const auto send = [&](SyncListOp op, std::size_t index) {
        engine::NetworkWriter w;
        if (WriteListChange(w, *identity, *entity, listHash, op, index)) to->Send(kListChangeMessage, w.Bytes(), channel);
    };
    // Comes first so that the additions do not pile onto what the client already holds.
    send(SyncListOp::Clear, 0);
    if (!whole) return;
    std::size_t count = 0;
    WithList(*entity, listHash, [&](const auto& list) { count = list.size(); });
    for (std::size_t i = 0; i < count; ++i) send(SyncListOp::Add, i);
}

void ListenForWorldLists(engine::net::NetworkClient& client, engine::net::ClientObjects& objects) {
    // The handler keeps a reference to objects, so that must outlive the registration on the
    // client.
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
            // Mirror lists share the message number with creature lists and are sorted out first,
            // as their object need not be a creature.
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
            // Tested before the cast below, so that no number above the last operation reaches the
            // list code.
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
            // For Clear and Remove the index is the 0 that WriteListChange put in, not a position
            // in the list.
            ClientListChanged().Invoke(*entity, hash, static_cast<SyncListOp>(op), index);
        });
}

void RegisterWorldRemotes() {
    using engine::net::Register;
    using engine::net::Remote;
    using engine::net::RemoteKind;
    // Taking hash, name and channel from the constants on Entity and Monster keeps them in one
    // place; a sender that passes the same constant to SendClientCall names the method registered
    // here.
    constexpr const ClientCallInfo& damage = Entity::kRpcOnDamageReceived;
    constexpr const ClientCallInfo& audio = Monster::kRpcAudioEffect;
    Register(Remote<&Entity::RpcOnDamageReceived>{RemoteKind::ClientCall, damage.hash, damage.name,
                                                  static_cast<std::uint8_t>(damage.channel)});
    Register(Remote<&Monster::RpcAudioEffect>{RemoteKind::ClientCall, audio.hash, audio.name,
                                              static_cast<std::uint8_t>(audio.channel)});
}

}  // namespace zarvo
