#pragma once
// The process's navigation: the mesh of the loaded map, its crowd, and the path-finding
// budget. The map's builder installs the mesh; agents find it here. Replacing the mesh
// makes a new crowd and raises the generation, so that agents of the old one join again.
// It outlives Application::Reset: whoever installs a mesh clears it (NavMeshSurface2D does
// when it is destroyed). Main thread only.
//
// The path-finding budget is the global setting that content sets; the crowd library plans
// with its own fixed budget of 100 iterations per update, which is the default.
#include <cstdint>
#include <memory>

namespace engine {

class NavCrowd;
class NavMesh;

class Navigation {
public:
    static void SetMesh(std::shared_ptr<NavMesh> mesh);
    // Removes the mesh when it is the current one.
    static void ClearMesh(const NavMesh* mesh);
    static NavMesh* Mesh();
    static NavCrowd* Crowd();
    static std::uint64_t Generation();

    // Obstacle changes, then the crowd's move, once per frame number (later calls in the
    // same frame do nothing).
    static void UpdateFrame(std::int64_t frame, float seconds);

    // The global number of path-finding iterations per frame (100 by default).
    static int PathfindingIterationsPerFrame();
    static void SetPathfindingIterationsPerFrame(int iterations);

    Navigation() = delete;
};

}  // namespace engine
