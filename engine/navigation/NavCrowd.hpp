#pragma once
// Agents that walk on a NavMesh together, steering around each other. Adds what the crowd
// library lacks: a stopping distance (an agent stops, its path kept, once it is that close
// to its target), warp (the agent is taken out and put back at the new place), the "path
// pending" state of a request still being planned, and a capacity that grows.
//
// Agents are addressed by handles that stay valid across warps and growth. Positions and
// velocities are 3D mesh points. Update moves every agent by one frame. An agent standing
// still with nothing asked of it and no other agent walking within the crowd's neighbour
// range (nor touching it) is left out of the update until that changes: the update would
// leave it and the others exactly as they are, and its cost grows with the agents in it.
// Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/navigation/NavPath.hpp"

namespace engine {

class NavMesh;

// Avoidance as in the content's settings: None 0, Low 1, Medium 2, Good 3, High 4.
enum class NavAvoidance { None = 0, Low = 1, Medium = 2, Good = 3, High = 4 };

struct NavAgentParams {
    float radius = 0.5f;
    float height = 2.0f;
    float speed = 3.5f;         // units per second
    float acceleration = 8.0f;  // units per second squared
    float stoppingDistance = 0;
    NavAvoidance avoidance = NavAvoidance::High;
};

class NavCrowd {
public:
    using Handle = std::uint32_t;  // 0 is none

    explicit NavCrowd(NavMesh& mesh, int capacity = 256);
    ~NavCrowd();
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;

    // A new agent at the mesh point nearest `position` (within a few units); 0 when there is
    // none.
    Handle Add(Vector3 position, const NavAgentParams& params);
    void Remove(Handle agent);
    bool Contains(Handle agent) const;
    std::size_t Count() const;

    void SetParams(Handle agent, const NavAgentParams& params);
    // Plans toward the mesh point nearest `target`; false when none lies near it.
    bool SetDestination(Handle agent, Vector3 target);
    // Walks at this velocity, without a path.
    bool SetVelocity(Handle agent, Vector3 velocity);
    // Stops and forgets the path.
    void ResetPath(Handle agent);
    // Moves the agent to `position` at once, its path forgotten; false (and the agent
    // unchanged) when `position` is off the mesh.
    bool Warp(Handle agent, Vector3 position);

    Vector3 Position(Handle agent) const;
    Vector3 Velocity(Handle agent) const;
    // The velocity of the last SetVelocity while the agent walks by velocity; (0, 0, 0) once
    // a destination, a reset or a warp replaced it. Velocity() is what steering made of it.
    Vector3 RequestedVelocity(Handle agent) const;
    // The last requested destination (the mesh point planned to), kept after the path is
    // reset or reached; where the agent was added or warped to before any request.
    Vector3 Destination(Handle agent) const;
    bool HasPath(Handle agent) const;
    bool PathPending(Handle agent) const;
    bool IsStopped(Handle agent) const;
    void SetStopped(Handle agent, bool stopped);
    NavPathStatus PathStatus(Handle agent) const;
    // Along the path's corners to the destination; infinity while the path is unknown.
    float RemainingDistance(Handle agent) const;
    // The corners of the current path from the agent's position.
    NavPath Path(Handle agent) const;

    void Update(float seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
