/*
 * Draws an agent's path and velocity as debug lines, reading both afresh in each LateUpdate.
 * SetAgent stores the agent with a weak handle to its object's beacon, and Agent tests both before
 * anything is drawn, so a destroyed agent just ends the drawing.
 */
#include "presentation/sprites/NavmeshPath2DGizmo.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/render/Graphics.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo {

engine::Color NavmeshPath2DGizmo::PathColor(NavMeshPathStatus status) {
    switch (status) {
        case NavMeshPathStatus::PathInvalid:
            return engine::Color::Red();
        case NavMeshPathStatus::PathPartial:
            return engine::Color::Yellow();
        case NavMeshPathStatus::PathComplete:
            break;
    }
    return engine::Color::White();
}

void NavmeshPath2DGizmo::SetAgent(NavMeshAgent2D* agent) {
    agent_ = agent;
    agentObject_ = agent ? engine::ObjectBeacon::On(&agent->Owner()) : nullptr;
}

NavMeshAgent2D* NavmeshPath2DGizmo::Agent() const {
    // The beacon is asked first: once the object is gone, agent_ may dangle and IsDestroyed must
    // not be called on it.
    return agent_ && engine::ObjectBeacon::Object(agentObject_) && !agent_->IsDestroyed() ? agent_ : nullptr;
}

void NavmeshPath2DGizmo::LateUpdate() {
    NavMeshAgent2D* agent = Agent();
    if (!agent) return;
    const NavMeshPath2D path = agent->path();
    const engine::Color color = PathColor(path.status);
    // Starting at 1 pairs a corner with the one before it: three corners give two lines, one or
    // none gives no line.
    for (std::size_t i = 1; i < path.corners.size(); ++i)
        engine::DebugDraw::Line(engine::Vector3(path.corners[i - 1]), engine::Vector3(path.corners[i]), color);
    const engine::Vector3 from = Owner().Position();
    const engine::Vector2 v = agent->velocity();
    engine::DebugDraw::Line(from, {from.x + v.x, from.y + v.y, from.z}, engine::Color::Blue());
}

}  // namespace zarvo
