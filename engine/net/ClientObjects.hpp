#pragma once
// A client's copies of the server's networked objects: made from their template at the
// spawn message (ServerObjects.hpp has the layouts), given their first state, updated by
// state messages and destroyed by destroy messages.
//
// The factory makes the object of an asset id at the spawn's position (so that the
// object's creation step sees where it is, as on the server), with its networked
// components in the same order as on the server; an unknown asset id, a component count or a part that does not
// match, or a state message that does not read exactly is logged and the message dropped
// (a spawn that fails makes nothing). The references of objects spawned in one Update are
// resolved once all of them exist (ResolveSpawned, called after the client's Update).
// Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkIdentity.hpp"

namespace engine::net {

class ClientObjects {
public:
    // Makes the object of a template at a position, none when there is no such template.
    using Factory = std::function<GameObject*(const std::string& assetId, const Vector3& position)>;

    ClientObjects(NetworkClient& client, Factory factory);
    ~ClientObjects();
    ClientObjects(const ClientObjects&) = delete;
    ClientObjects& operator=(const ClientObjects&) = delete;

    NetworkIdentity* Find(std::uint32_t netId) const;
    std::size_t Count() const { return objects_.size(); }

    // Runs OnResolveReferences on the objects spawned since the last call.
    void ResolveSpawned();

private:
    void OnSpawn(std::span<const std::uint8_t> payload);
    void OnDestroy(std::span<const std::uint8_t> payload);
    void OnState(std::span<const std::uint8_t> payload);
    void Clear();

    NetworkClient& client_;
    Factory factory_;
    std::map<std::uint32_t, NetworkIdentity*> objects_;
    std::vector<std::uint32_t> unresolved_;
    engine::Event<NetworkConnection&>::Token goneToken_ = 0;
};

}  // namespace engine::net
