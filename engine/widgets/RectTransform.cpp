/*
 * Derives rectangles on demand by recursion: CanvasRect asks the nearest ancestor rectangle for
 * its own, passes it to Layout, and starts from the canvas at the top. ScreenRect then multiplies
 * by the canvas scale. Nothing is cached, so a changed field shows in the next call.
 */
#include "engine/widgets/RectTransform.hpp"

#include "engine/widgets/Canvas.hpp"

namespace engine {

RectF RectTransform::Layout(const RectF& parent) const {
    const float ax0 = parent.x + anchorMin.x * parent.w, ax1 = parent.x + anchorMax.x * parent.w;
    const float ay0 = parent.y + anchorMin.y * parent.h, ay1 = parent.y + anchorMax.y * parent.h;
    const float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
    const float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
    const float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
    // Scale acts about the pivot point: with px 100, w 100, pivot 0.5 and scale 2 the rectangle
    // runs from 0 to 200.
    const float sw = w * localScale.x, sh = h * localScale.y;
    return {px - pivot.x * sw, py - pivot.y * sh, sw, sh};
}

RectF RectTransform::CanvasRect() const {
    const GameObject* parentObject = Owner().Parent();
    // Searching from the parent object keeps this rectangle from being taken as its own parent.
    const RectTransform* parent = parentObject ? parentObject->GetComponentInParent<RectTransform>() : nullptr;
    if (parent) return Layout(parent->CanvasRect());
    const Canvas* canvas = Owner().GetComponentInParent<Canvas>();
    return Layout(canvas ? canvas->ScreenRect() : Canvas::FullScreen());
}

RectF RectTransform::ScreenRect() const {
    const Canvas* canvas = Owner().GetComponentInParent<Canvas>();
    const float s = canvas ? canvas->ScaleFactor() : 1.0f;
    const RectF r = CanvasRect();
    return {r.x * s, r.y * s, r.w * s, r.h * s};
}

void RectTransform::SetTopLeft(Vector2 position, Vector2 size) {
    anchorMin = anchorMax = pivot = {0, 0};
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::Stretch() {
    anchorMin = pivot = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = sizeDelta = {0, 0};
}

}  // namespace engine
