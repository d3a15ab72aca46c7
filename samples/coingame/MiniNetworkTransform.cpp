/*
 * Carries an object's position and yaw from whoever moves it to the other processes. On the
 * owner's client LateUpdate sends the place, and on the server ApplyFromOwner takes it and sets
 * the dirty bit; for objects without an owner connection Update sets that bit itself. OnSerialize
 * then writes the place and OnDeserialize applies it on a client. sentPosition_ and sentYaw_ hold
 * the place last reported or marked, so an object at rest causes no traffic.
 */
#include "samples/coingame/MiniNetworkTransform.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/physics3d/CharacterMover3D.hpp"
#include "engine/time/Time.hpp"
#include "samples/coingame/MiniNetworkManager.hpp"

namespace zarvo {

namespace {
bool Finite(engine::Vector3 v, float yaw) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(yaw);
}
}  // namespace

// Forward (0, 0, 1) gives 0 and (1, 0, 0) gives 90; the result stays within -180 to 180.
float MiniNetworkTransform::Yaw() const {
    const engine::Vector3 f = Owner().Forward();
    return std::atan2(f.x, f.z) * 180.0f / std::numbers::pi_v<float>;
}

void MiniNetworkTransform::Place(engine::Vector3 position, float yaw) {
    if (auto* mover = Owner().GetComponent<engine::CharacterMover3D>())
        mover->Teleport(position);
    else
        Owner().SetPosition(position);
    // The rotation is rebuilt from the yaw alone, so any tilt the object had is lost.
    Owner().SetRotation(engine::Quaternion::AngleAxis(yaw, {0, 1, 0}));
}

bool MiniNetworkTransform::ApplyFromOwner(engine::Vector3 position, float yaw) {
    if (!Finite(position, yaw)) return false;
    Place(position, yaw);
    sentPosition_ = position;
    sentYaw_ = yaw;
    // Update skips objects with an owner connection, so the bit has to be set here for the place
    // to travel on.
    SetDirtyBits(kPlaceBit);
    return true;
}

bool MiniNetworkTransform::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    const bool place = initialState || (DirtyMask() & kPlaceBit);
    writer.WriteByte(place ? 1 : 0);
    if (!place) return false;
    const engine::Vector3 p = Owner().Position();
    writer.WriteFloat(p.x);
    writer.WriteFloat(p.y);
    writer.WriteFloat(p.z);
    writer.WriteFloat(Yaw());
    return true;
}

void MiniNetworkTransform::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    if (reader.ReadByte() == 0) return;
    // Braced initialisation evaluates left to right, which keeps the reads in the written order x,
    // y, z.
    const engine::Vector3 p{reader.ReadFloat(), reader.ReadFloat(), reader.ReadFloat()};
    const float yaw = reader.ReadFloat();
    const engine::net::NetworkIdentity* identity = Identity();
    // The owner's client moves its own object: only the first place counts.
    if (!initialState && identity && identity->IsOwned()) return;
    if (Finite(p, yaw)) Place(p, yaw);
}

void MiniNetworkTransform::Update() {
    // The server's own objects (coins) travel when the server moves them.
    const auto& sides = engine::net::NetworkSides::Current();
    const engine::net::NetworkIdentity* identity = Identity();
    if (!sides.IsServer() || !identity || identity->NetId() == 0 || identity->OwnerConnection()) return;
    const engine::Vector3 p = Owner().Position();
    const float yaw = Yaw();
    if (sentPosition_ && *sentPosition_ == p && sentYaw_ == yaw) return;
    sentPosition_ = p;
    sentYaw_ = yaw;
    SetDirtyBits(kPlaceBit);
}

void MiniNetworkTransform::LateUpdate() {
    // The owner's client reports where its player went.
    const auto& sides = engine::net::NetworkSides::Current();
    const engine::net::NetworkIdentity* identity = Identity();
    if (!sides.IsClient() || !identity || !identity->IsOwned()) return;
    const double now = engine::Time::UnscaledTime();
    // lastReport_ starts at -1e9, so the first report never waits; after that 0.05 allows at most
    // 20 a second.
    if (now - lastReport_ < sendInterval) return;
    const engine::Vector3 p = Owner().Position();
    const float yaw = Yaw();
    if (sentPosition_ && *sentPosition_ == p && sentYaw_ == yaw) return;
    engine::net::NetworkConnection* connection = sides.client->Connection();
    if (!connection || !sides.client->IsConnected()) return;
    engine::NetworkWriter w;
    w.WriteFloat(p.x);
    w.WriteFloat(p.y);
    w.WriteFloat(p.z);
    w.WriteFloat(yaw);
    // Nothing is recorded when Send returns false, so the next frame tries the same place again.
    if (!connection->Send(MiniNetworkManager::MoveMsgType, w.Bytes())) return;
    sentPosition_ = p;
    sentYaw_ = yaw;
    lastReport_ = now;
}

}  // namespace zarvo
