#pragma once
// What a navigation mesh is built from, in map coordinates (2D x, y; the mesh lies in the
// 3D plane y = 0 with 3D z = 2D y): walkable polygons, and blocked polygons cut out of them
// (walls, water, solid colliders). Polygons are simple, in either winding.
#include <vector>

#include "engine/base/Vector2.hpp"

namespace engine {

struct NavMeshSource {
    std::vector<std::vector<Vector2>> walkable;
    std::vector<std::vector<Vector2>> blocked;

    void AddWalkableBox(Vector2 min, Vector2 max) { walkable.push_back(Box(min, max)); }
    void AddBlockedBox(Vector2 min, Vector2 max) { blocked.push_back(Box(min, max)); }
    // A circle as a regular polygon of `sides` corners around it (its edges touch it).
    void AddBlockedCircle(Vector2 center, float radius, int sides = 16);

    static std::vector<Vector2> Box(Vector2 min, Vector2 max) {
        return {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    }
};

}  // namespace engine
