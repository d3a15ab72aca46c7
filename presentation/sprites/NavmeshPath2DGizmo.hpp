#pragma once
// A developer drawing of a 2D navigation agent, each frame while the game runs: lines
// between the corners of the agent's path (red for an invalid path, yellow for a partial
// one, white for a complete one) and a blue line from the object's position to that
// position plus the agent's velocity. Nothing without an agent.
#include "engine/base/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/ObjectBeacon.hpp"
#include "world/navigation/NavMeshPath2D.hpp"

namespace zarvo {

class NavMeshAgent2D;

class NavmeshPath2DGizmo : public engine::Component {
public:
    // The agent is followed until its object is destroyed.
    void SetAgent(NavMeshAgent2D* agent);
    NavMeshAgent2D* Agent() const;

    static engine::Color PathColor(NavMeshPathStatus status);

protected:
    void LateUpdate() override;

private:
    NavMeshAgent2D* agent_ = nullptr;
    engine::WeakHandle<engine::ObjectBeacon> agentObject_;
};

}  // namespace zarvo
