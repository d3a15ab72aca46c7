#pragma once
// The network identity of an object: its network id (0 until spawned; unique per server
// and never reused), the template it is spawned from on clients, the connection that owns
// it, and on the server the connections that observe it. Its networked components are the
// NetworkBehaviours on its object, in component order, the same on server and clients.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"

namespace engine::net {

class NetworkBehaviour;

class NetworkIdentity : public Component {
public:
    // The template name a client makes the object from.
    std::string assetId;

    std::uint32_t NetId() const { return netId_; }
    // Server: the owning connection, none for objects the server owns.
    std::optional<std::uint32_t> OwnerConnection() const { return owner_; }
    // Client: whether this client owns the object.
    bool IsOwned() const { return owned_; }
    // Server: the connections that observe the object.
    const std::set<std::uint32_t>& Observers() const { return observers_; }

    std::vector<NetworkBehaviour*> Behaviours() const;

private:
    friend class ServerObjects;
    friend class ClientObjects;
    std::uint32_t netId_ = 0;
    std::optional<std::uint32_t> owner_;
    bool owned_ = false;
    std::set<std::uint32_t> observers_;
};

}  // namespace engine::net
