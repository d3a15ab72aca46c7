/*
 * Walks the owner's children once, moving a cursor along the chosen axis and writing each place
 * through SetTopLeft, which also overwrites the child's anchors and pivot.
 */
#include "engine/widgets/LayoutGroup.hpp"

#include <algorithm>

#include "engine/widgets/RectTransform.hpp"

namespace engine {

void LayoutGroup::Refresh() {
    const bool row = axis == Axis::Horizontal;
    Vector2 at = padding;
    float lineExtent = 0;  // the largest size across the line so far
    int inLine = 0;
    for (std::size_t i = 0; i < Owner().ChildCount(); ++i) {
        GameObject& child = Owner().Child(i);
        auto* rect = child.GetComponent<RectTransform>();
        if (!child.ActiveSelf() || child.IsDestroyed() || !rect) continue;
        // Breaking before a child is placed means a full last line opens no empty one. With rows
        // of 2, spacing 5 and children 10 by 20, the third lands at padding.y + 25.
        if (wrapAfter > 0 && inLine == wrapAfter) {
            if (row)
                at = {padding.x, at.y + lineExtent + spacing};
            else
                at = {at.x + lineExtent + spacing, padding.y};
            lineExtent = 0;
            inLine = 0;
        }
        const Vector2 size = rect->sizeDelta;
        rect->SetTopLeft(at, size);
        if (row) {
            at.x += size.x + spacing;
            lineExtent = std::max(lineExtent, size.y);
        } else {
            at.y += size.y + spacing;
            lineExtent = std::max(lineExtent, size.x);
        }
        ++inLine;
    }
}

}  // namespace engine
