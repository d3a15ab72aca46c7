/*
 * Turns object messages from the connection into live game objects, kept in a map from network id
 * to identity. The constructor registers one handler per message kind, and a disconnect empties
 * the map. A spawn enters the map only after its first state has been read, and its id then waits
 * in a list until ResolveSpawned links references. State and destroy messages find their object
 * through the same map.
 */
#include "engine/net/ClientObjects.hpp"

#include <string>

#include "engine/base/EngineLog.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/ServerObjects.hpp"

namespace engine::net {

ClientObjects::ClientObjects(NetworkClient& client, Factory factory) : client_(client), factory_(std::move(factory)) {
    // Wraps a member function so that an encoding error drops one message with a warning; other
    // exceptions pass through. The wrapper captures this, so the destructor has to unregister it.
    auto handler = [this](void (ClientObjects::*on)(std::span<const std::uint8_t>)) {
        return [this, on](NetworkConnection&, std::span<const std::uint8_t> payload) {
            try {
                (this->*on)(payload);
            } catch (const engine::NetEncodingError& error) {
                EngineLog::Warn(std::string("Dropped a malformed object message: ") + error.what());
            }
        };
    };
    client_.Handlers().Register(ObjectMessage::Spawn, handler(&ClientObjects::OnSpawn));
    client_.Handlers().Register(ObjectMessage::Destroy, handler(&ClientObjects::OnDestroy));
    client_.Handlers().Register(ObjectMessage::State, handler(&ClientObjects::OnState));
    goneToken_ = client_.Disconnected.Subscribe([this](NetworkConnection&) { Clear(); });
}

ClientObjects::~ClientObjects() {
    client_.Handlers().Unregister(ObjectMessage::Spawn);
    client_.Handlers().Unregister(ObjectMessage::Destroy);
    client_.Handlers().Unregister(ObjectMessage::State);
    client_.Disconnected.Unsubscribe(goneToken_);
}

NetworkIdentity* ClientObjects::Find(std::uint32_t netId) const {
    const auto it = objects_.find(netId);
    return it == objects_.end() ? nullptr : it->second;
}

void ClientObjects::OnSpawn(std::span<const std::uint8_t> payload) {
    engine::NetworkReader reader(payload);
    const std::uint32_t netId = reader.ReadPackedUInt32();
    const std::string assetId = reader.ReadText();
    const bool owned = reader.ReadBool();
    Vector3 position;
    position.x = reader.ReadFloat();
    position.y = reader.ReadFloat();
    position.z = reader.ReadFloat();
    // A repeated id would overwrite the map entry and lose track of the object already there.
    if (netId == 0 || objects_.count(netId) != 0) throw engine::NetEncodingError("spawn of a known or zero id");
    // The parts are checked before anything is made.
    std::vector<std::span<const std::uint8_t>> parts;
    // Splits the rest into length-prefixed parts. With 9 bytes left, a length of 3 takes 5 bytes
    // and a length of 2 takes the other 4, giving two parts. A zero length still counts as a part.
    while (reader.Remaining() > 0) {
        const std::uint16_t length = reader.ReadUInt16();
        if (length > reader.Remaining()) throw engine::NetEncodingError("a first-state part past the end");
        parts.push_back(payload.subspan(reader.Position(), length));
        // Taking the subspan does not move the reader, so the part's bytes are read past here.
        for (std::uint16_t i = 0; i < length; ++i) reader.ReadByte();
    }
    GameObject* object = factory_ ? factory_(assetId, position) : nullptr;
    if (!object) {
        EngineLog::Warn("No template for spawned asset " + assetId);
        return;
    }
    auto* identity = object->GetComponent<NetworkIdentity>();
    const auto behaviours = object->GetComponents<NetworkBehaviour>();
    // Parts carry no component name and are matched by index, so the counts must agree.
    if (!identity || behaviours.size() != parts.size()) {
        EngineLog::Warn("Template " + assetId + " does not match the server's object");
        engine::Destroy(*object);
        return;
    }
    identity->owned_ = owned;  // a first state's reader may depend on it
    for (std::size_t i = 0; i < parts.size(); ++i) {
        engine::NetworkReader part(parts[i]);
        behaviours[i]->OnDeserialize(part, true);
        if (part.Remaining() != 0) {
            EngineLog::Warn("First state of " + behaviours[i]->TypeName() + " in " + assetId + " did not read exactly");
            engine::Destroy(*object);
            return;
        }
    }
    // Set again after the first state, so the spawn's position wins over anything the factory or a
    // component left.
    object->SetPosition(position);
    identity->assetId = assetId;
    identity->netId_ = netId;
    objects_[netId] = identity;
    unresolved_.push_back(netId);
}

void ClientObjects::OnDestroy(std::span<const std::uint8_t> payload) {
    engine::NetworkReader reader(payload);
    const auto it = objects_.find(reader.ReadPackedUInt32());
    if (it == objects_.end()) return;
    // The destroyed id may still be in unresolved_; ResolveSpawned skips it because Find no longer
    // returns it.
    engine::Destroy(it->second->Owner());
    objects_.erase(it);
}

void ClientObjects::OnState(std::span<const std::uint8_t> payload) {
    engine::NetworkReader reader(payload);
    NetworkIdentity* identity = Find(reader.ReadPackedUInt32());
    if (!identity) return;  // not (or no longer) shown to this client
    // Unlike a spawn, the components share one reader with no lengths between them, so one that
    // reads too much or too little shifts those after it.
    for (NetworkBehaviour* behaviour : identity->Behaviours()) behaviour->OnDeserialize(reader, false);
    if (reader.Remaining() != 0)
        throw engine::NetEncodingError(std::to_string(reader.Remaining()) + " bytes left after a state message");
}

void ClientObjects::ResolveSpawned() {
    std::vector<std::uint32_t> spawned;
    // The list is emptied first, so an id added while references are being resolved waits for the
    // next call.
    spawned.swap(unresolved_);
    for (std::uint32_t netId : spawned)
        if (NetworkIdentity* identity = Find(netId))
            for (NetworkBehaviour* behaviour : identity->Behaviours()) behaviour->OnResolveReferences();
}

void ClientObjects::Clear() {
    for (const auto& [netId, identity] : objects_) engine::Destroy(identity->Owner());
    objects_.clear();
    unresolved_.clear();
}

}  // namespace engine::net
