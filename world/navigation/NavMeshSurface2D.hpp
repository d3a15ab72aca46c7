#pragma once
// Builds the map's navigation mesh when the scene starts and makes it the process's mesh:
// the walkable rectangle from `walkableMin` to `walkableMax` (and the optional polygon
// `walkableArea`), less every solid static 2D collider of the scene on `blockedLayers`
// (colliders that are not triggers and move with no body). The same scene gives the same
// mesh on client and server. The mesh goes when the component is destroyed.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class NavMesh;
struct NavMeshSource;
}  // namespace engine

namespace zarvo {

class NavMeshSurface2D : public engine::Component {
public:
    engine::Vector2 walkableMin;
    engine::Vector2 walkableMax;
    std::vector<engine::Vector2> walkableArea;
    int blockedLayers = ~0;
    float cellSize = 0.2f;
    float agentRadius = 0.5f;
    int tileSize = 128;

    // The walkable and blocked areas as the scene holds them now.
    engine::NavMeshSource Collect() const;
    // Builds and installs the mesh; false with an error line when the area makes none.
    bool Build();
    engine::NavMesh* Mesh() const { return mesh_.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::shared_ptr<engine::NavMesh> mesh_;
};

}  // namespace zarvo
