/*
 * Collect turns the scene's solid colliders into blocked outlines in world coordinates, and Build
 * hands them with the cell, agent and tile sizes to the mesh builder. Start runs Build once; a
 * later call replaces the installed mesh, and OnDestroy withdraws it. mesh_ is kept so that the
 * installed mesh can be named when it has to be cleared.
 */
#include "world/navigation/NavMeshSurface2D.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

engine::NavMeshSource NavMeshSurface2D::Collect() const {
    engine::NavMeshSource source;
    // A rectangle without width or height is skipped, so equal corners leave walkableArea as the
    // only ground.
    if (walkableMax.x > walkableMin.x && walkableMax.y > walkableMin.y) source.AddWalkableBox(walkableMin, walkableMax);
    if (walkableArea.size() >= 3) source.walkable.push_back(walkableArea);
    std::vector<engine::ColliderShape2D> shapes;
    for (engine::Collider2D* c : engine::SceneManager::FindObjectsOfType<engine::Collider2D>()) {
        if (c->isTrigger || !c->Enabled() || c->Owner().GetComponentInParent<engine::Rigidbody2D>()) continue;
        // Each layer is one bit of the mask: blockedLayers = 5 (binary 101) lets layers 0 and 2
        // block and no other.
        if (!((static_cast<unsigned>(blockedLayers) >> c->Owner().Layer()) & 1u)) continue;
        const engine::Vector2 at = c->Owner().Position().XY();
        shapes.clear();
        c->Shapes(shapes);
        for (const auto& s : shapes) {
            if (s.kind == engine::ColliderShape2D::Kind::Circle) {
                source.AddBlockedCircle(at + s.center, s.radius);
            } else {
                std::vector<engine::Vector2> polygon;
                // Shape points are relative to the owner: point (1, 0) on an owner at (3, 2)
                // becomes (4, 2).
                for (auto p : s.points) polygon.push_back(at + p);
                source.blocked.push_back(std::move(polygon));
            }
        }
    }
    return source;
}

bool NavMeshSurface2D::Build() {
    engine::NavMeshSettings settings;
    settings.cellSize = cellSize;
    settings.agentRadius = agentRadius;
    settings.tileSize = tileSize;
    std::string error;
    auto built = engine::NavMesh::Build(Collect(), settings, &error);
    if (!built) {
        Logs::Error(Owner().Name() + ": " + error);
        return false;
    }
    // Reached only after a successful build, so a failed rebuild leaves the old mesh installed.
    // The old mesh must be cleared before the move below drops this component's pointer to it.
    if (mesh_) engine::Navigation::ClearMesh(mesh_.get());
    mesh_ = std::move(built);
    engine::Navigation::SetMesh(mesh_);
    return true;
}

void NavMeshSurface2D::Start() { Build(); }

void NavMeshSurface2D::OnDestroy() {
    if (mesh_) engine::Navigation::ClearMesh(mesh_.get());
    mesh_.reset();
}

}  // namespace zarvo
