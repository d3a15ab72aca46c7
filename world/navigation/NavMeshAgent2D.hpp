#pragma once
// A creature's 2D navigation agent. It walks a 3D crowd agent on the process's navigation
// mesh (engine::Navigation) and converts every position, destination and velocity between
// the map point (x, y) and the mesh point (x, 0, y).
//
// Each frame (on server and clients alike), after every component's Update, the crowd moves
// once (so game code sees one consistent state all through Update); then each agent copies
// its settings to the 3D agent, puts a creature without a 2D body, or with a kinematic one,
// where the 3D agent is, and, when the creature is held more than the stuck limit away from
// the 3D agent (by 2D collisions), resets the 3D agent's path and pulls it back to the
// creature with the line "stopped agent because of collision in 2D plane" (at most once per
// 5 s for all agents). A creature with a dynamic 2D body is moved by that body in the
// physics step.
//
// The 3D agent joins the crowd when the component is enabled and a mesh is loaded (again
// after the mesh is replaced), and leaves when it is disabled; while it is out,
// `isOnNavMesh` is false and movement requests fail. Main thread only.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "world/navigation/NavMeshPath2D.hpp"

namespace engine {
class Collider2D;
class Rigidbody2D;
struct NavAgentParams;
}  // namespace engine

namespace zarvo {

// Obstacle-avoidance quality: none 0, low 1, medium 2, good 3, high 4.
enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQuality = 1,
    MedQuality = 2,
    GoodQuality = 3,
    HighQuality = 4
};

class NavMeshAgent2D : public engine::Component {
public:
    float speed = 3.5f;
    float angularSpeed = 120;  // kept for content; the crowd turns at once
    float acceleration = 8;
    float stoppingDistance = 0;
    bool autoBraking = true;  // kept for content; the crowd always slows into its target
    float radius = 0.5f;
    ObstacleAvoidanceType quality = ObstacleAvoidanceType::HighQuality;
    int priority = 50;       // kept for content; the crowd has no priorities
    bool autoRepath = true;  // the crowd always plans again when its path breaks

    // The creature's own 2D body and collider, found when the component wakes (either may
    // be none).
    engine::Rigidbody2D* rigidbody2D = nullptr;
    engine::Collider2D* collider2D = nullptr;

    engine::Vector2 destination() const;
    // False when the agent is off the mesh or no mesh point lies near `target`.
    bool SetDestination(engine::Vector2 target);
    engine::Vector2 velocity() const;  // units per second, as steered this frame
    void SetVelocity(engine::Vector2 velocity);
    // The velocity last asked with SetVelocity while the agent walks without a path; (0, 0)
    // once a destination, a reset or a warp replaced it. Steering around others makes
    // velocity() differ from it from frame to frame; this changes only with the request.
    engine::Vector2 requestedVelocity() const;

    bool hasPath() const;
    bool isOnNavMesh() const;
    bool isPathStale() const { return false; }  // the crowd repairs its paths as it goes
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const;
    float remainingDistance() const;
    bool isStopped() const;
    void SetIsStopped(bool stopped);

    // Where the 3D agent really is.
    engine::Vector2 truePosition() const;
    // The current path in map coordinates (a new list each call).
    NavMeshPath2D path() const;
    // Clears the path; only while the component is active and enabled.
    void ResetPath();
    // Moves the 3D agent to `position` and the creature with it (z 0); false, and both left
    // where they were, when `position` is off the mesh.
    bool Warp(engine::Vector2 position);
    // Fills `path` with a complete path from the agent toward `target`; false (and `path`
    // unchanged) when there is none or it would be partial.
    bool CalculatePath(engine::Vector2 target, NavMeshPath2D& path) const;
    // Whether the creature stands more than the limit away from the 3D agent: twice the
    // larger half-extent of its collider's bounds, or 2.0 without a collider.
    bool IsStuck() const;

    // The 3D agent's position on the mesh (x, 0, y).
    engine::Vector3 AgentPosition() const { return agentPosition_; }
    static constexpr float kStuckLimitWithoutCollider = 2.0f;
    static constexpr const char* kStuckMessage = "stopped agent because of collision in 2D plane";
    static constexpr double kStuckLogInterval = 5.0;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    // The crowd's handle of this agent, joining first when it can.
    std::uint32_t Joined();
    std::uint32_t Handle() const;
    void Leave();
    void CopySettings();
    engine::NavAgentParams Settings() const;

    std::uint32_t handle_ = 0;
    std::uint64_t generation_ = 0;
    bool placed_ = false;
    engine::Vector3 agentPosition_;
};

}  // namespace zarvo
