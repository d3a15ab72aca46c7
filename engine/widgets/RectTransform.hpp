#pragma once
// A widget's rectangle inside its parent's, in canvas units with the origin at the parent's
// top-left corner and y down. Anchors (0..1 of the parent, from its top-left) give the
// reference area, the pivot (0..1 of the rectangle) the point that anchoredPosition places
// relative to the anchors, and sizeDelta what the rectangle adds to the anchor area.
// A stretched widget has anchorMin (0, 0) and anchorMax (1, 1).
#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/RenderBackend.hpp"

namespace engine {

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition;
    Vector2 sizeDelta{100, 100};
    Vector2 localScale{1, 1};  // about the pivot, applied to this widget and its children

    // The rectangle within a parent rectangle (both in the same units).
    RectF Layout(const RectF& parent) const;
    // The rectangle in canvas units, through every parent up to the canvas.
    RectF CanvasRect() const;
    // The same in screen pixels.
    RectF ScreenRect() const;

    // Anchors at the parent's top-left corner with the given position and size.
    void SetTopLeft(Vector2 position, Vector2 size);
    void Stretch();
};

}  // namespace engine
