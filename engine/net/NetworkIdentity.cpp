/*
 * Connects an object's identity with its networked components in both directions, by a component
 * lookup on every call.
 */
#include "engine/net/NetworkIdentity.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkBehaviour.hpp"

namespace engine::net {

std::vector<NetworkBehaviour*> NetworkIdentity::Behaviours() const { return Owner().GetComponents<NetworkBehaviour>(); }

NetworkIdentity* NetworkBehaviour::Identity() const { return GetComponent<NetworkIdentity>(); }

}  // namespace engine::net
