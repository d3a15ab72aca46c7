/*
 * Keeps one carved box in the navigation mesh in step with the object. Update compares the wanted
 * box with the carved one and replaces it on a change, while OnDisable takes it out.
 */
#include "world/navigation/NavMeshObstacle2D.hpp"

#include <cmath>

#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "world/navigation/NavMeshUtils2D.hpp"

namespace zarvo {

void NavMeshObstacle2D::Update() { Apply(); }
void NavMeshObstacle2D::OnDisable() { Lift(); }

void NavMeshObstacle2D::Lift() {
    engine::NavMesh* mesh = engine::Navigation::Mesh();
    // An obstacle number from an earlier generation must not remove another obstacle from the
    // current mesh.
    if (obstacle_ && mesh && generation_ == engine::Navigation::Generation()) mesh->RemoveObstacle(obstacle_);
    obstacle_ = 0;
}

void NavMeshObstacle2D::Apply() {
    engine::NavMesh* mesh = engine::Navigation::Mesh();
    if (generation_ != engine::Navigation::Generation()) obstacle_ = 0;  // carved into a mesh that is gone
    if (!carve || !mesh) {
        Lift();
        return;
    }
    const engine::Vector3 at = NavMeshUtils2D::ProjectTo3D(Owner().Position().XY() + center);
    // A negative size counts by its magnitude: (2, -4) gives half-extents 1 and 2 on the map.
    const engine::Vector3 half{std::fabs(size.x) / 2, 0.5f, std::fabs(size.y) / 2};
    // An unchanged box ends here, which spares carving the mesh every frame.
    if (obstacle_ && at == carvedCenter_ && half == carvedHalf_) return;
    Lift();
    obstacle_ = mesh->AddBoxObstacle(at, half);
    generation_ = engine::Navigation::Generation();
    carvedCenter_ = at;
    carvedHalf_ = half;
}

}  // namespace zarvo
