#pragma once
// A navigation mesh built from a map's walkable area, with path calculation, position
// sampling and carving box obstacles. Coordinates are 3D mesh points (2D x, y is 3D x, 0, y).
//
// The build is deterministic: the same source and settings give the same mesh, byte for
// byte, in every process (Checksum compares them), so client and server agents walk the
// same paths. The mesh is cut into square tiles of `tileSize` cells; an obstacle is split
// at tile edges so that each piece stays within the few tiles an obstacle may touch, and it
// is grown by the agent radius, as walls are. Obstacle changes take effect in Update (or
// the next path query), completely, so both sides see the same mesh in the same frame.
// Main thread only; Recast and Detour stay inside NavMesh.cpp and NavCrowd.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/navigation/NavPath.hpp"

namespace engine {

struct NavMeshSettings {
    float cellSize = 0.2f;     // horizontal cell, units
    float agentRadius = 0.5f;  // walls and obstacles are kept this far from walkable ground
    int tileSize = 128;        // cells per tile side, 16 to 240
    int maxObstacles = 4096;   // obstacle pieces at once
};

class NavMesh {
public:
    using ObstacleId = std::uint32_t;  // 0 is none

    // The mesh of `source`, or none with the reason (no walkable area, too large, ...).
    static std::unique_ptr<NavMesh> Build(const NavMeshSource& source, const NavMeshSettings& settings = {},
                                          std::string* error = nullptr);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    const NavMeshSettings& Settings() const;
    // A hash of every polygon and vertex: equal meshes have equal checksums.
    std::uint64_t Checksum() const;
    int PolygonCount() const;

    // The mesh point nearest to `position` within `maxDistance`, or none.
    std::optional<Vector3> SamplePosition(Vector3 position, float maxDistance) const;
    // The path from the mesh point nearest `from` toward `to`. Partial when `to` cannot be
    // reached (the path then ends on the mesh as near to it as the search got); Invalid
    // when either end is off the mesh.
    NavPath CalculatePath(Vector3 from, Vector3 to) const;

    // An axis-aligned box obstacle that carves the mesh; 0 (and an error line) when the
    // obstacle table is full.
    ObstacleId AddBoxObstacle(Vector3 center, Vector3 halfExtents);
    void RemoveObstacle(ObstacleId id);
    // Applies the pending obstacle changes completely.
    void Update();

    // For NavCrowd.
    void* DetourMesh() const;

private:
    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
