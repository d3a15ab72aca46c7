#pragma once
// A navigation path in map coordinates: its corners in order and its status (complete 0,
// partial 1, invalid 2).
#include <vector>

#include "engine/base/Vector2.hpp"

namespace zarvo {

enum class NavMeshPathStatus { PathComplete = 0, PathPartial = 1, PathInvalid = 2 };

struct NavMeshPath2D {
    std::vector<engine::Vector2> corners;
    NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;
};

}  // namespace zarvo
