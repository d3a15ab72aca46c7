#pragma once
// The root of a widget tree, scaled to the screen: a canvas designed for
// referenceResolution keeps its layout on any screen, scaled by the geometric mix of the
// width and height ratios (matchWidthOrHeight 0 = width, 1 = height). Its children's
// rectangles are in canvas units; ScaleFactor turns them into pixels. Canvases are drawn
// over the world in sortingOrder, each tree depth-first in child order (later on top).
#include "engine/core/Component.hpp"
#include "engine/render/RenderBackend.hpp"

namespace engine {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    int sortingOrder = 0;

    float ScaleFactor() const;
    // The whole screen in pixels (the canvas itself has no offset).
    RectF ScreenRect() const;
    static RectF FullScreen();
};

// Opacity and interaction of a widget subtree.
class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace engine
