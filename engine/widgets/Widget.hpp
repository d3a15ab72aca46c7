#pragma once
// The base of every drawn widget: colour, whether the pointer can hit it, and its drawing
// into its screen rectangle. `alpha` is the product of the CanvasGroups above it.
#include "engine/base/Color.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/RenderBackend.hpp"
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

    RectTransform* Rect() const;
};

}  // namespace engine
