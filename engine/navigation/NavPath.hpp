#pragma once
// A path on the navigation mesh: its corners in order (3D mesh points, the first where it
// starts) and how far it reaches: Complete 0 to the target, Partial 1 only to the mesh
// point nearest the unreachable target, Invalid 2 no path at all.
#include <vector>

#include "engine/base/Vector3.hpp"

namespace engine {

enum class NavPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

struct NavPath {
    std::vector<Vector3> corners;
    NavPathStatus status = NavPathStatus::Invalid;
};

}  // namespace engine
