/*
 * Keeps a creature on the 2D map and its agent in the 3D crowd together. Getters go through Handle
 * and give a neutral value while the agent is out of the crowd; requests such as SetDestination
 * and Warp go through Joined, which first adds the agent if it can. LateUpdate steps the crowd,
 * stores the agent's position in agentPosition_ and places the creature, or leaves that to
 * FixedUpdate for a dynamic body. agentPosition_ outlives the handle, so an agent can leave the
 * crowd and return at the same place.
 */
#include "world/navigation/NavMeshAgent2D.hpp"

#include <algorithm>
#include <limits>

#include "engine/navigation/NavCrowd.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/time/Time.hpp"
#include "framework/logging/Logs.hpp"
#include "world/navigation/NavMeshUtils2D.hpp"

namespace zarvo {
namespace {

using engine::Navigation;

// A plain cast, so both enums must keep the same numbers for the same status.
NavMeshPathStatus Status(engine::NavPathStatus status) { return static_cast<NavMeshPathStatus>(status); }

engine::NavAvoidance Avoidance(ObstacleAvoidanceType quality) {
    // A number outside the enum is brought into range: 7 becomes 4 and -1 becomes 0.
    return static_cast<engine::NavAvoidance>(std::clamp(static_cast<int>(quality), 0, 4));
}

// The stuck line is rate-limited across all agents: a crowd held by a wall would write one
// per agent and frame.
bool StuckLineDue() {
    static double last = -std::numeric_limits<double>::infinity();
    const double now = engine::Time::UnscaledTime();
    if (now < last) last = -std::numeric_limits<double>::infinity();  // the clock was reset
    // After a line at 10.0 s, calls are refused until 15.0 s. A true result starts the next
    // interval, so ask only when the line will be written.
    if (now - last < NavMeshAgent2D::kStuckLogInterval) return false;
    last = now;
    return true;
}

}  // namespace

void NavMeshAgent2D::Awake() {
    // Gives truePosition a meaningful value before the agent has joined a crowd.
    agentPosition_ = NavMeshUtils2D::ProjectTo3D(Owner().Position().XY());
    rigidbody2D = GetComponent<engine::Rigidbody2D>();
    collider2D = GetComponent<engine::Collider2D>();
}

void NavMeshAgent2D::OnEnable() { Joined(); }
void NavMeshAgent2D::OnDisable() { Leave(); }
void NavMeshAgent2D::OnDestroy() { Leave(); }

std::uint32_t NavMeshAgent2D::Handle() const {
    engine::NavCrowd* crowd = Navigation::Crowd();
    // A handle counts only in the generation that issued it: handle 7 from generation 1 is refused
    // once the generation is 2, even if the new crowd has a 7 of its own. 0 means no agent.
    if (!crowd || generation_ != Navigation::Generation() || !crowd->Contains(handle_)) return 0;
    return handle_;
}

std::uint32_t NavMeshAgent2D::Joined() {
    if (std::uint32_t h = Handle()) return h;
    handle_ = 0;
    engine::NavCrowd* crowd = Navigation::Crowd();
    // A movement request on a disabled component must not bring the agent back into the crowd.
    if (!crowd || !IsActiveAndEnabled()) return 0;
    // Until it first joins, the agent starts where the creature is now (a spawner may move
    // the creature after adding it); later it joins again where it left.
    if (!placed_) agentPosition_ = NavMeshUtils2D::ProjectTo3D(Owner().Position().XY());
    handle_ = crowd->Add(agentPosition_, Settings());
    generation_ = Navigation::Generation();
    if (handle_) {
        // The crowd's own position replaces the one asked for, and placed_ makes later joins start
        // from it instead of from the creature.
        agentPosition_ = crowd->Position(handle_);
        placed_ = true;
    }
    return handle_;
}

void NavMeshAgent2D::Leave() {
    if (std::uint32_t h = Handle()) {
        // Read before Remove, while the handle still names the agent; the next join starts here.
        agentPosition_ = Navigation::Crowd()->Position(h);
        Navigation::Crowd()->Remove(h);
    }
    handle_ = 0;
}

void NavMeshAgent2D::CopySettings() {
    const std::uint32_t h = Handle();
    // LateUpdate runs this every frame, so a changed speed or radius reaches the crowd without a
    // further call.
    if (h) Navigation::Crowd()->SetParams(h, Settings());
}

engine::NavAgentParams NavMeshAgent2D::Settings() const {
    engine::NavAgentParams params;
    params.speed = speed;
    params.acceleration = acceleration;
    params.stoppingDistance = stoppingDistance;
    params.radius = radius;
    params.avoidance = Avoidance(quality);
    return params;
}

void NavMeshAgent2D::LateUpdate() {
    // Each agent calls this with the frame number, yet the crowd moves just once per frame.
    Navigation::UpdateFrame(engine::Time::FrameCount(), static_cast<float>(engine::Time::DeltaTime()));
    const std::uint32_t h = Joined();
    CopySettings();
    if (h) agentPosition_ = Navigation::Crowd()->Position(h);
    if (!rigidbody2D || rigidbody2D->IsKinematic()) {
        const engine::Vector2 at = truePosition();
        Owner().SetPosition({at.x, at.y, 0});
    }
    // A creature placed on its agent just above is at distance 0, so this concerns chiefly dynamic
    // bodies that a collision holds back.
    if (IsStuck()) {
        const engine::Vector2 creature = Owner().Position().XY();
        if (h) {
            Navigation::Crowd()->ResetPath(h);
            Navigation::Crowd()->Warp(h, NavMeshUtils2D::ProjectTo3D(creature));
            // Read back whether or not the warp succeeded, so agentPosition_ agrees with the
            // crowd.
            agentPosition_ = Navigation::Crowd()->Position(h);
        } else {
            // Out of the crowd, the stored position is pulled to the creature, and a later join
            // starts from there.
            agentPosition_ = NavMeshUtils2D::ProjectTo3D(creature);
        }
        if (StuckLineDue()) Logs::Info(kStuckMessage);
    }
}

void NavMeshAgent2D::FixedUpdate() {
    // The body is asked to move in the physics step, where collisions can hold it back; that opens
    // the gap IsStuck measures.
    if (rigidbody2D && !rigidbody2D->IsKinematic()) rigidbody2D->MovePosition(truePosition());
}

engine::Vector2 NavMeshAgent2D::destination() const {
    const std::uint32_t h = Handle();
    // Without a crowd agent the destination is the agent's own position, so the way left to it is
    // zero.
    return h ? NavMeshUtils2D::ProjectTo2D(Navigation::Crowd()->Destination(h)) : truePosition();
}

bool NavMeshAgent2D::SetDestination(engine::Vector2 target) {
    const std::uint32_t h = Joined();
    return h && Navigation::Crowd()->SetDestination(h, NavMeshUtils2D::ProjectTo3D(target));
}

engine::Vector2 NavMeshAgent2D::velocity() const {
    const std::uint32_t h = Handle();
    return h ? NavMeshUtils2D::ProjectTo2D(Navigation::Crowd()->Velocity(h)) : engine::Vector2{};
}

void NavMeshAgent2D::SetVelocity(engine::Vector2 velocity) {
    if (const std::uint32_t h = Joined()) Navigation::Crowd()->SetVelocity(h, NavMeshUtils2D::ProjectTo3D(velocity));
}

engine::Vector2 NavMeshAgent2D::requestedVelocity() const {
    const std::uint32_t h = Handle();
    return h ? NavMeshUtils2D::ProjectTo2D(Navigation::Crowd()->RequestedVelocity(h)) : engine::Vector2{};
}

bool NavMeshAgent2D::hasPath() const {
    const std::uint32_t h = Handle();
    return h && Navigation::Crowd()->HasPath(h);
}

bool NavMeshAgent2D::isOnNavMesh() const { return Handle() != 0; }

bool NavMeshAgent2D::pathPending() const {
    const std::uint32_t h = Handle();
    return h && Navigation::Crowd()->PathPending(h);
}

NavMeshPathStatus NavMeshAgent2D::pathStatus() const {
    const std::uint32_t h = Handle();
    return h ? Status(Navigation::Crowd()->PathStatus(h)) : NavMeshPathStatus::PathInvalid;
}

float NavMeshAgent2D::remainingDistance() const {
    const std::uint32_t h = Handle();
    // Infinity keeps an agent that is out of the crowd from passing for one that has arrived.
    return h ? Navigation::Crowd()->RemainingDistance(h) : std::numeric_limits<float>::infinity();
}

bool NavMeshAgent2D::isStopped() const {
    const std::uint32_t h = Handle();
    return h && Navigation::Crowd()->IsStopped(h);
}

void NavMeshAgent2D::SetIsStopped(bool stopped) {
    if (const std::uint32_t h = Joined()) Navigation::Crowd()->SetStopped(h, stopped);
}

engine::Vector2 NavMeshAgent2D::truePosition() const { return NavMeshUtils2D::ProjectTo2D(agentPosition_); }

NavMeshPath2D NavMeshAgent2D::path() const {
    NavMeshPath2D out;
    const std::uint32_t h = Handle();
    if (!h) return out;
    const engine::NavPath path = Navigation::Crowd()->Path(h);
    for (const auto& c : path.corners) out.corners.push_back(NavMeshUtils2D::ProjectTo2D(c));
    out.status = Status(path.status);
    return out;
}

void NavMeshAgent2D::ResetPath() {
    if (!IsActiveAndEnabled()) return;
    if (const std::uint32_t h = Handle()) Navigation::Crowd()->ResetPath(h);
}

bool NavMeshAgent2D::Warp(engine::Vector2 position) {
    const std::uint32_t h = Joined();
    // A refused warp returns before the creature or agentPosition_ is touched.
    if (!h || !Navigation::Crowd()->Warp(h, NavMeshUtils2D::ProjectTo3D(position))) return false;
    agentPosition_ = Navigation::Crowd()->Position(h);
    Owner().SetPosition({position.x, position.y, 0});
    return true;
}

bool NavMeshAgent2D::CalculatePath(engine::Vector2 target, NavMeshPath2D& path) const {
    engine::NavMesh* mesh = Navigation::Mesh();
    if (!mesh) return false;
    // Asks the mesh directly from the stored position, so it works even while the agent is out of
    // the crowd.
    const engine::NavPath found = mesh->CalculatePath(agentPosition_, NavMeshUtils2D::ProjectTo3D(target));
    // Tested before path is cleared, so the caller's old path survives a failure.
    if (found.status != engine::NavPathStatus::Complete) return false;
    path.corners.clear();
    for (const auto& c : found.corners) path.corners.push_back(NavMeshUtils2D::ProjectTo2D(c));
    path.status = Status(found.status);
    return true;
}

bool NavMeshAgent2D::IsStuck() const {
    float limit = kStuckLimitWithoutCollider;
    if (collider2D && !collider2D->IsDestroyed()) {
        const engine::Vector2 extents = collider2D->Bounds().Extents();
        // Half-extents of 0.5 and 0.8 give a limit of 1.6. A destroyed collider counts as none.
        limit = 2 * std::max(extents.x, extents.y);
    }
    return (Owner().Position().XY() - truePosition()).Magnitude() > limit;
}

}  // namespace zarvo
