/*
 * Builds box, plane, quad and cylinder meshes with separate corners for each face, through AddQuad
 * except for the cylinder's cap wedges. The corner order passed in decides which side is the
 * front, so reversing it turns a face inside out. FromName picks a generator by name and leaves
 * its output untouched when it knows none.
 */
#include "engine/render/Mesh.hpp"

#include <cmath>
#include <numbers>

namespace engine {

namespace {
using Tri = std::array<std::uint16_t, 3>;

// Adds the quad a-b-c-d as the triangles a-b-c and a-c-d (the front is where
// cross(b − a, c − a) points).
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
    // Taken before the insert, so it is the index of a: with 4 corners present the new triangles
    // are 4-5-6 and 4-6-7. Indices are 16 bits wide, which bounds a mesh to 65536 corners.
    const auto base = static_cast<std::uint16_t>(m.vertices.size());
    m.vertices.insert(m.vertices.end(), {a, b, c, d});
    m.triangles.push_back(Tri{base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
    m.triangles.push_back(
        Tri{base, static_cast<std::uint16_t>(base + 2), static_cast<std::uint16_t>(base + 3)});
}
}  // namespace

Mesh Mesh::Box(Vector3 size) {
    const float x = size.x / 2, y = size.y / 2, z = size.z / 2;
    Mesh m;
    // Each face listed so that cross(b − a, c − a) points out of the box.
    AddQuad(m, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}, {x, -y, -z});  // −z
    AddQuad(m, {x, -y, z}, {x, y, z}, {-x, y, z}, {-x, -y, z});      // +z
    AddQuad(m, {-x, -y, z}, {-x, y, z}, {-x, y, -z}, {-x, -y, -z});  // −x
    AddQuad(m, {x, -y, -z}, {x, y, -z}, {x, y, z}, {x, -y, z});      // +x
    AddQuad(m, {-x, y, -z}, {-x, y, z}, {x, y, z}, {x, y, -z});      // +y
    AddQuad(m, {-x, -y, z}, {-x, -y, -z}, {x, -y, -z}, {x, -y, z});  // −y
    return m;
}

Mesh Mesh::Plane(float width, float depth) {
    const float x = width / 2, z = depth / 2;
    Mesh m;
    AddQuad(m, {-x, 0, -z}, {-x, 0, z}, {x, 0, z}, {x, 0, -z});
    return m;
}

Mesh Mesh::Quad(float width, float height) {
    const float x = width / 2, y = height / 2;
    Mesh m;
    AddQuad(m, {-x, -y, 0}, {-x, y, 0}, {x, y, 0}, {x, -y, 0});
    // v runs downward, so the bottom corner a gets v = 1 and the top corner b gets v = 0.
    m.uvs = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    return m;
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
    if (segments < 3) segments = 3;
    const float y = height / 2;
    Mesh m;
    auto at = [&](int i, float h) {
        // The modulo brings the last segment back to angle 0 exactly: with 16 segments at(16, h)
        // equals at(0, h), and the side closes without a gap.
        const float a = 2 * std::numbers::pi_v<float> * static_cast<float>(i % segments) / static_cast<float>(segments);
        return Vector3{radius * std::cos(a), h, radius * std::sin(a)};
    };
    for (int i = 0; i < segments; ++i) {
        // The side, then a wedge of each cap.
        AddQuad(m, at(i, -y), at(i, y), at(i + 1, y), at(i + 1, -y));
        const auto base = static_cast<std::uint16_t>(m.vertices.size());
        // at(i + 1) comes before at(i) here and after it in the lower cap, which makes the top
        // face up and the bottom face down.
        m.vertices.insert(m.vertices.end(), {Vector3{0, y, 0}, at(i + 1, y), at(i, y)});
        m.triangles.push_back(Tri{base, static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2)});
        const auto low = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {Vector3{0, -y, 0}, at(i, -y), at(i + 1, -y)});
        m.triangles.push_back(Tri{low, static_cast<std::uint16_t>(low + 1), static_cast<std::uint16_t>(low + 2)});
    }
    return m;
}

bool Mesh::FromName(std::string_view name, Vector3 size, Mesh& out) {
    if (name == "Box")
        out = Box(size);
    else if (name == "Plane")
        out = Plane(size.x, size.z);
    else if (name == "Quad")
        out = Quad(size.x, size.y);
    else if (name == "Cylinder")
        out = Cylinder(size.x / 2, size.y);
    else
        return false;
    return true;
}

}  // namespace engine
