/*
 * Turns what the server's agent was asked into state bytes and replays them on a client's own
 * agent. On the server, Update compares the agent with the last sent values and sets the dirty
 * bit; OnSerialize builds the payload and then moves those values forward, which ends the
 * difference. OnDeserialize takes the fields in the order Payload wrote them and steers the local
 * agent. A velocity walk is left in requiredVelocity, which the client's Update applies again each
 * frame.
 */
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

// Dereferences agent unchecked, so the callers test it for null first.
bool NetworkNavMeshAgent2D::Walking() const { return agent->hasPath() || agent->pathPending(); }

// Whether the agent was asked something other than what was sent last.
bool NetworkNavMeshAgent2D::AskedOtherwise() const {
    const bool walking = Walking();
    // Drift is measured from the sent destination, not from the previous frame's: steps of 0.03
    // along x give 0.03, which waits, then 0.06, which sends.
    if (agent->stoppingDistance != lastStoppingDistance || walking != lastWalking) return true;
    // Along a path a destination that moved by a hair from the one sent (a chased target's
    // step) changes nothing a copy would show.
    if (walking) return Distance(agent->destination(), lastDestination) >= DestinationTolerance;
    return agent->destination() != lastDestination || agent->requestedVelocity() != lastVelocity;
}

void NetworkNavMeshAgent2D::Update() {
    if (!agent) return;
    const engine::net::NetworkSides& sides = engine::net::NetworkSides::Current();
    if (sides.IsServer()) {
        // Latched each frame until a new snapshot clears it, so a path seen here that ends before
        // the next send still keeps warped false.
        if (Walking()) hadPath = true;
        if (AskedOtherwise()) SetDirtyBits(MovedBit);
    } else if (sides.IsClient() && requiredVelocity != engine::Vector2{}) {
        agent->ResetPath();
        agent->SetVelocity(requiredVelocity);
    }
}

// Without an agent the layout stays the same, with zeros for its values, because the reader
// expects every field and no mask tells it otherwise.
std::vector<std::uint8_t> NetworkNavMeshAgent2D::Payload() const {
    engine::NetworkWriter writer;
    const engine::Vector3 at = Owner().Position();
    const engine::Vector2 destination = agent ? agent->destination() : engine::Vector2{};
    const bool walking = agent && Walking();
    WriteVector(writer, {at.x, at.y});
    writer.WriteFloat(agent ? agent->speed : 0.0f);
    writer.WriteFloat(agent ? agent->stoppingDistance : 0.0f);
    WriteVector(writer, destination);
    WriteVector(writer, !agent ? engine::Vector2{} : walking ? agent->velocity() : agent->requestedVelocity());
    writer.WriteBool(walking);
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
        // Must come before the assignments below: warped compares the destination with
        // lastDestination and reads hadPath. With (1, 1) sent last, (5, 1) now and no path since,
        // it is true; after the assignments it would be false.
        snapshot_ = Payload();
        snapshotFrame_ = frame;
        if (agent) {
            lastDestination = agent->destination();
            lastVelocity = agent->requestedVelocity();
            lastStoppingDistance = agent->stoppingDistance;
            lastWalking = Walking();
        }
        hadPath = false;
    }
    // The last sent values were taken together with these bytes, so a change made later in the
    // frame is still compared against them in the next Update.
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
    // Every field is read before the first return, so the reader ends up past this state even when
    // nothing can be applied.
    if (!agent) return;
    agent->speed = speed;
    agent->stoppingDistance = stoppingDistance;
    if (!agent->isOnNavMesh()) return;
    if (warped && Distance(agent->truePosition(), position) > agent->radius) agent->Warp(position);
    // Uses the speed just received: at speed 3 a copy may be up to 6 units off and walk on, while
    // 6.5 units makes it warp.
    if (Distance(agent->truePosition(), position) > 2 * agent->speed) agent->Warp(position);
    if (hasPath) {
        agent->SetDestination(destination);
        // Left non-zero, this would make the client's Update reset the new path in the next frame.
        requiredVelocity = {};
    } else if (velocity != engine::Vector2{} || requiredVelocity != engine::Vector2{}) {
        // The server's agent walks by velocity, or stopped walking by velocity: it took the
        // new velocity at once.
        requiredVelocity = velocity;
        // Also reached when a zero velocity replaces a stored one, so the agent stops at once; a
        // further zero state takes the branch below.
        agent->ResetPath();
        agent->SetVelocity(velocity);
    } else {
        // Its path ended or was reset: the agent slows to a stop, as the server's does.
        agent->ResetPath();
    }
}

}  // namespace zarvo
