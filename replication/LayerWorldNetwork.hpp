#pragma once
// The world's view of the multiplayer layer (IWorldNetwork) over this process's
// NetworkSides: the sides that run here, observers and network ids from the objects'
// identities (the proximity component's count where the object has one), client calls
// through the layer's one remote sender (type 2: packed hash, packed network id, the
// encoded arguments, to every ready observer on the call's channel), and spawn and
// destroy through the server's objects. Install it with WorldNetwork::Install while the
// layer runs. The client calls of the world classes are registered by
// RegisterWorldRemotes. A list change goes to the observers that read the list (its audience
// in the synchronised field tables: an owner-only list of a player to its owner and the
// client it is shared with). Main loop only.
#include <cstddef>
#include <cstdint>

#include "engine/base/Event.hpp"
#include "world/services/WorldNetwork.hpp"

namespace engine::net {
class NetworkClient;
class ClientObjects;
}  // namespace engine::net

namespace zarvo {

class LayerWorldNetwork final : public IWorldNetwork {
public:
    bool IsServer() const override;
    bool IsClient() const override;
    std::optional<std::size_t> ObserverCount(const engine::GameObject& object) const override;
    std::vector<std::uint32_t> ObserverConnections(const engine::GameObject& object) const override;
    std::optional<std::uint32_t> OwnerConnection(const engine::GameObject& object) const override;
    std::uint32_t NetId(const engine::GameObject& object) const override;
    engine::GameObject* FindObject(std::uint32_t netId) const override;
    void SendClientCall(const engine::GameObject& object, const ClientCallInfo& call,
                        std::vector<std::uint8_t> arguments) override;
    void Spawn(engine::GameObject& object) override;
    void Unspawn(engine::GameObject& object) override;
    // Through the object's proximity component (hidden by force); hiding rebuilds the
    // observers at once, showing at the component's next periodic rebuild.
    void SetHidden(engine::GameObject& object, bool hidden) override;
    double ServerClockOffset() const override;
    void ListChanged(const engine::Component& owner, std::uint32_t listHash, SyncListOp op, std::size_t index) override;
};

class Entity;

// Gives one observing connection the whole of a creature's list (a clear, then each element
// added) or takes it away (a clear), as list changes: how an owner-only list reaches a
// client that reads it for a while (a trade partner). Nothing for a connection that does not
// observe the creature.
void SendWholeList(const engine::Component& owner, std::uint32_t listHash, std::uint32_t connection, bool whole);

// Makes the client apply the list changes (type 9) of its creatures: a change whose
// operation, list or index does not fit the client's list, or whose element does not read
// exactly, is logged and dropped. A change that arrives where no client runs is logged as
// "SyncList <list> called on server." and dropped. After each applied change the client's
// change callbacks (ClientListChanged) run with (creature, list hash, operation, index).
void ListenForWorldLists(engine::net::NetworkClient& client, engine::net::ClientObjects& objects);
engine::Event<Entity&, std::uint32_t, SyncListOp, std::size_t>& ClientListChanged();

// Registers the receiving side of the world classes' client calls (RpcOnDamageReceived,
// RpcAudioEffect) with the layer's remote registry.
void RegisterWorldRemotes();

}  // namespace zarvo
