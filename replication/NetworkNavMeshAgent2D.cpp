#include "replication/NetworkNavMeshAgent2D.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/time/Time.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {
namespace {

float Distance(engine::Vector2 a, engine::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

void WriteVector(engine::NetworkWriter& writer, engine::Vector2 v) {
    writer.WriteFloat(v.x);
    writer.WriteFloat(v.y);
}

engine::Vector2 ReadVector(engine::NetworkReader& reader) {
    const float x = reader.ReadFloat();
    return {x, reader.ReadFloat()};
}

}  // namespace

NetworkNavMeshAgent2D::NetworkNavMeshAgent2D() {
    syncInterval = 0;
    syncChannel = 0;
}

void NetworkNavMeshAgent2D::Update() {
    if (!agent) return;
    const engine::net::NetworkSides& sides = engine::net::NetworkSides::Current();
    if (sides.IsServer()) {
        const bool walking = agent->hasPath() || agent->pathPending();
        if (walking) hadPath = true;
        // A client walks its own copy along its path to the sent destination: while a path
        // is followed only a new destination needs a message, not each steering change.
        if (agent->destination() != lastDestination || (!walking && agent->velocity() != lastVelocity))
            SetDirtyBits(MovedBit);
    } else if (sides.IsClient() && requiredVelocity != engine::Vector2{}) {
        agent->ResetPath();
        agent->SetVelocity(requiredVelocity);
    }
}

std::vector<std::uint8_t> NetworkNavMeshAgent2D::Payload() const {
    engine::NetworkWriter writer;
    const engine::Vector3 at = Owner().Position();
    const engine::Vector2 destination = agent ? agent->destination() : engine::Vector2{};
    WriteVector(writer, {at.x, at.y});
    writer.WriteFloat(agent ? agent->speed : 0.0f);
    writer.WriteFloat(agent ? agent->stoppingDistance : 0.0f);
    WriteVector(writer, destination);
    WriteVector(writer, agent ? agent->velocity() : engine::Vector2{});
    writer.WriteBool(agent && agent->hasPath());
    writer.WriteBool(destination != lastDestination && !hadPath);
    return writer.TakeBytes();
}

bool NetworkNavMeshAgent2D::OnSerialize(engine::NetworkWriter& writer, bool initialState) {
    const std::int64_t frame = engine::Time::FrameCount();
    if (snapshotFrame_ != frame) {
        const engine::net::NetworkIdentity* identity = Identity();
        // A first state for one more observer must not swallow the others' next update.
        const bool othersObserve = identity && identity->Observers().size() > 1;
        if (initialState && othersObserve) {
            for (std::uint8_t byte : Payload()) writer.WriteByte(byte);
            return true;
        }
        snapshot_ = Payload();
        snapshotFrame_ = frame;
        if (agent) {
            lastDestination = agent->destination();
            lastVelocity = agent->velocity();
        }
        hadPath = false;
    }
    for (std::uint8_t byte : snapshot_) writer.WriteByte(byte);
    return true;
}

void NetworkNavMeshAgent2D::OnDeserialize(engine::NetworkReader& reader, bool initialState) {
    (void)initialState;
    const engine::Vector2 position = ReadVector(reader);
    const float speed = reader.ReadFloat();
    const float stoppingDistance = reader.ReadFloat();
    const engine::Vector2 destination = ReadVector(reader);
    const engine::Vector2 velocity = ReadVector(reader);
    const bool hasPath = reader.ReadBool();
    const bool warped = reader.ReadBool();
    if (!agent) return;
    agent->speed = speed;
    agent->stoppingDistance = stoppingDistance;
    if (!agent->isOnNavMesh()) return;
    if (warped && Distance(agent->truePosition(), position) > agent->radius) agent->Warp(position);
    if (Distance(agent->truePosition(), position) > 2 * agent->speed) agent->Warp(position);
    if (hasPath) {
        agent->SetDestination(destination);
        requiredVelocity = {};
    } else {
        requiredVelocity = velocity;
    }
}

}  // namespace zarvo
