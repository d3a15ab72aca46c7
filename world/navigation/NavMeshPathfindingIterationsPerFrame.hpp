#pragma once
// Sets the process's path-finding budget when it wakes, logging "Setting NavMesh
// Pathfinding Iterations Per Frame from <current> to <iterations>".
#include "engine/core/Component.hpp"

namespace zarvo {

class NavMeshPathfindingIterationsPerFrame : public engine::Component {
public:
    int iterations = 100;

protected:
    void Awake() override;
};

}  // namespace zarvo
