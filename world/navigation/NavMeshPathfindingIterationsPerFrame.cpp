/*
 * Sets the process-wide pathfinding budget per frame when the component wakes.
 */
#include "world/navigation/NavMeshPathfindingIterationsPerFrame.hpp"

#include <string>

#include "engine/navigation/Navigation.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

void NavMeshPathfindingIterationsPerFrame::Awake() {
    // Logged before the setter runs, since afterwards the old value could no longer be read.
    Logs::Info("Setting NavMesh Pathfinding Iterations Per Frame from " +
               std::to_string(engine::Navigation::PathfindingIterationsPerFrame()) + " to " +
               std::to_string(iterations));
    engine::Navigation::SetPathfindingIterationsPerFrame(iterations);
}

}  // namespace zarvo
