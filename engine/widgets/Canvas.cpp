#include "engine/widgets/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/Screen.hpp"

namespace engine {

float Canvas::ScaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    const float lw = std::log2(Screen::Width() / referenceResolution.x);
    const float lh = std::log2(Screen::Height() / referenceResolution.y);
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(lw + (lh - lw) * t);
}

RectF Canvas::ScreenRect() const {
    // Children lay out in canvas units; the canvas's rectangle is the screen divided by
    // the scale, and drawing multiplies by it again.
    const float s = ScaleFactor();
    return {0, 0, Screen::Width() / s, Screen::Height() / s};
}

RectF Canvas::FullScreen() { return {0, 0, static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())}; }

}  // namespace engine
