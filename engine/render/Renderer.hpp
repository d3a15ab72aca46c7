#pragma once
// The base of everything drawn in the world: sorting layer and order, the renderer's own
// material (with its "_Color"), world bounds. Enabled renderers on active objects are
// drawn each frame by Graphics, sorted by sorting layer (Graphics::SortingLayers order),
// then sorting order, then the order in which they were enabled.
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/render/Bounds.hpp"
#include "engine/render/Material.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/Tracked.hpp"

namespace engine {

class Camera;

struct DrawContext {
    RenderBackend& backend;
    const Camera& camera;
    float pixelsPerUnit;
    Vector2 screenCenter;
    Vector3 cameraPosition;

    Vector2 ToScreen(Vector3 world) const {
        return {screenCenter.x + (world.x - cameraPosition.x) * pixelsPerUnit,
                screenCenter.y - (world.y - cameraPosition.y) * pixelsPerUnit};
    }
    // The screen rectangle of a world box (x-y only).
    RectF ToScreen(const Bounds& box) const {
        const Vector2 tl = ToScreen({box.center.x - box.extents.x, box.center.y + box.extents.y, 0});
        return {tl.x, tl.y, box.extents.x * 2 * pixelsPerUnit, box.extents.y * 2 * pixelsPerUnit};
    }
};

class Renderer : public Component, public Tracked {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;

    Renderer() : material_(Material::Sprite()) {}
    ~Renderer() override;

    Material& GetMaterial() { return material_; }
    const Material& GetMaterial() const { return material_; }
    virtual Bounds GetBounds() const = 0;
    virtual void Draw(const DrawContext& context) = 0;

    // The renderers to draw this frame, in drawing order.
    static std::vector<Renderer*> Visible();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Material material_;
    unsigned long long enabledSerial_ = 0;
};

}  // namespace engine
