#pragma once
// A creature's body bounds in the map plane, for reach tests, damage popups and effects.
// The 2D physics collider implements CreatureBody; an object without one counts as the
// box of `Bounds2D::kDefaultExtents` around its position.
#include <algorithm>

#include "engine/base/Vector2.hpp"

namespace zarvo {

struct Bounds2D {
    static constexpr engine::Vector2 kDefaultExtents{0.5f, 0.5f};

    engine::Vector2 center;
    engine::Vector2 extents;  // half the size

    float Top() const { return center.y + extents.y; }
    engine::Vector2 ClosestPoint(engine::Vector2 p) const {
        return {std::clamp(p.x, center.x - extents.x, center.x + extents.x),
                std::clamp(p.y, center.y - extents.y, center.y + extents.y)};
    }
};

class CreatureBody {
public:
    virtual ~CreatureBody() = default;
    virtual Bounds2D WorldBounds() const = 0;
};

}  // namespace zarvo
