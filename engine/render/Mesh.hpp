#pragma once
// A triangle mesh in its object's space: corners, their texture points (0..1 across and
// down the sprite, for textured quads) and triangles as corner indices. A triangle's front
// is the side its normal cross(b − a, c − a) points to; the generators make every front
// face outward. Meshes are plain values.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"

namespace engine {

struct Mesh {
    std::vector<Vector3> vertices;
    std::vector<Vector2> uvs;  // empty, or one per vertex
    std::vector<std::array<std::uint16_t, 3>> triangles;

    // A box of `size` centred on the origin.
    static Mesh Box(Vector3 size);
    // A horizontal rectangle (x by z) at height 0, facing up.
    static Mesh Plane(float width, float depth);
    // An upright rectangle (x by y) facing −z, towards a camera that looks along +z, with
    // texture points (top-left 0,0).
    static Mesh Quad(float width, float height);
    // An upright cylinder about the y axis, centred on the origin, with its caps.
    static Mesh Cylinder(float radius, float height, int segments = 16);
    // By name: "Box" (size), "Plane" (size x by z), "Quad" (x by y), "Cylinder" (radius
    // x/2, height y). False for an unknown name.
    static bool FromName(std::string_view name, Vector3 size, Mesh& out);
};

}  // namespace engine
