#pragma once
// The base of every drawn widget: colour, whether the pointer can hit it, and its drawing
// into its screen rectangle. `alpha` is the product of the CanvasGroups above it.
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/Tracked.hpp"

namespace engine {

class RectTransform;

struct WidgetDraw {
    RenderBackend& backend;
    RectF rect;   // screen pixels
    float scale;  // canvas scale factor
    float alpha;  // canvas groups' opacity
};

class Widget : public Component, public Tracked {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    virtual void DrawWidget(const WidgetDraw& draw) = 0;
    // Extra screen area that takes pointer hits (an open drop-down list).
    virtual bool HitsOutside(Vector2 screenPoint) const {
        (void)screenPoint;
        return false;
    }
    // Drawn after every canvas (an open drop-down list).
    virtual void DrawPopup(const WidgetDraw& draw) { (void)draw; }
    // The widget as triangles with the sprite they show (none for a plain fill), for mesh
    // effects; false for widgets that do not draw from a mesh.
    virtual bool BuildMesh(const WidgetDraw& draw, std::vector<UIVertex>& vertices, SpriteRef& texture) const {
        (void)draw;
        (void)vertices;
        (void)texture;
        return false;
    }
    // Draws the widget, through the mesh effects on its object when it has any.
    void DrawWithEffects(const WidgetDraw& draw);

    RectTransform* Rect() const;
};

}  // namespace engine
