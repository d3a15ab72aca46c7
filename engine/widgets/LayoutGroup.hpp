#pragma once
// Places the active children of its object (those destroyed this frame left out, so they
// leave no gap) one after another, in sibling order, from the
// top-left corner inside `padding`: along a row (Horizontal) or a column (Vertical), each
// child keeping its own size (sizeDelta) with `spacing` between them. With `wrapAfter`
// above 0 a row (or column) holds at most that many children and the next ones start a
// new one. Each child is anchored at the top-left. Laid out after each frame's updates,
// or at once with Refresh, so a list filled in Update is in place when it is drawn.
#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace engine {

class LayoutGroup : public Component {
public:
    enum class Axis { Horizontal, Vertical };

    Axis axis = Axis::Vertical;
    float spacing = 0;
    Vector2 padding;  // left and top
    int wrapAfter = 0;

    void Refresh();

protected:
    void LateUpdate() override { Refresh(); }
};

}  // namespace engine
