#pragma once
// A 3D mesh drawn in its material's "_Color" (or textured with a sprite) by a perspective
// main camera. Each frame the meshes of every enabled renderer on an active object are
// drawn together before the other renderers: turned and placed by their objects, lit flat
// by one fixed light (a face turned away from it keeps 55 % of its colour), clipped at the
// camera's near plane, back faces dropped (unless doubleSided), and the triangles of all
// meshes painted by sorting layer and order (a ground of a lower order lies under
// everything), then from the farthest to the nearest by their mean depth: good enough for
// the framework's 3D samples, which have no intersecting meshes. An orthographic main
// camera draws no meshes. Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Mesh.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class MeshRenderer : public Renderer {
public:
    Mesh mesh;
    // The texture of a mesh with texture points (a Quad); none draws the colour alone.
    SpriteRef sprite;
    bool doubleSided = false;
    // Off: drawn in its colour without the light's shading.
    bool lit = true;

    // A generated mesh by name and size (Mesh::FromName); an unknown name keeps the mesh,
    // with a warning. The scene sets the two apart, in either order.
    void SetShape(std::string_view name);
    void SetSize(Vector3 size);

    Bounds GetBounds() const override;
    // Drawn with the others by DrawAll.
    void Draw(const DrawContext& context) override { (void)context; }

    // Draws the meshes among `renderers` as one painted set; the triangles drawn.
    static std::size_t DrawAll(const std::vector<Renderer*>& renderers, const DrawContext& context);

private:
    void Rebuild();
    std::string shape_;
    Vector3 size_{1, 1, 1};
};

}  // namespace engine
