#pragma once
// Carries a creature's 2D navigation movement to the clients. The server sends the agent's
// position, speed, stopping distance, destination, velocity and path flags in every frame
// in which what the agent was asked changed (send interval 0, one dirty bit): its
// destination (along a path: by DestinationTolerance or more from the one sent last, so
// that chasing a moving target does not send at every step of it), its stopping distance,
// whether it follows a path (one planned or being planned), or, without a path, the
// velocity it was asked to walk at. Each client lets its
// own agent walk the same way on its copy of the mesh, so neither the steering changes
// along a path, nor the slowing at its end, nor the steering around others of an agent
// walking by velocity travel.
//
// State, first state and update alike, no mask (34 bytes):
//   position (2 floats) speed (float) stoppingDistance (float) destination (2 floats)
//   velocity (2 floats) hasPath (1 byte) warped (1 byte)
// velocity is the steered one along a path and the asked one without; hasPath is 1 while a
// path is followed or planned. warped = the destination differs from the one sent last and
// the agent had no path (nor a pending one) in any frame since the last send: a server-side
// warp.
//
// The payload is computed once per frame: the first update written in a frame takes the
// snapshot and resets the latch (what was asked, had-path), and every message of that
// frame, whatever its channel, carries those same bytes. A first state for a new observer
// uses the frame's snapshot when there is one; otherwise it is written from the agent as it
// stands and leaves the latch alone while others observe the object, so their next update
// is not lost. Updates go on the reliable channel 0, so a lost destination change cannot
// leave a client's creature walking the wrong way.
//
// Client, reading: speed and stopping distance at once; then only while the agent is on the
// mesh: warp to the sent position when warped and the agent is more than its radius away,
// then again when it is more than 2 x speed away; with a path, walk to the sent destination;
// without one, walk at the sent velocity at once (a zero one stops the agent) and keep it
// (requiredVelocity), which a pure client applies every frame (path reset, velocity set)
// until a state replaces it. Main loop only.
#include <cstdint>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/net/NetworkBehaviour.hpp"

namespace zarvo {

class NavMeshAgent2D;

class NetworkNavMeshAgent2D : public engine::net::NetworkBehaviour {
public:
    static constexpr std::uint32_t MovedBit = 0x1;
    static constexpr std::size_t PayloadBytes = 34;
    // Units a path's destination may move from the one sent before it is sent again.
    static constexpr float DestinationTolerance = 0.05f;

    NetworkNavMeshAgent2D();

    // The creature's own agent (set per template).
    NavMeshAgent2D* agent = nullptr;

    // Server: what the agent had been asked when it was sent last, and whether it had a path
    // since.
    engine::Vector2 lastDestination;
    engine::Vector2 lastVelocity;  // the asked velocity
    float lastStoppingDistance = 0;
    bool lastWalking = false;
    bool hadPath = false;
    // Client: the velocity the server asked for while the agent has no path; (0, 0) none.
    engine::Vector2 requiredVelocity;

    bool OnSerialize(engine::NetworkWriter& writer, bool initialState) override;
    void OnDeserialize(engine::NetworkReader& reader, bool initialState) override;

protected:
    void Update() override;

private:
    bool Walking() const;
    bool AskedOtherwise() const;
    std::vector<std::uint8_t> Payload() const;

    std::vector<std::uint8_t> snapshot_;
    std::int64_t snapshotFrame_ = -1;
};

}  // namespace zarvo
