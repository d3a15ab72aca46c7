#include "engine/widgets/Image.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::DrawWidget(const WidgetDraw& d) {
    const Color c = color.WithAlpha(color.a * d.alpha);
    RectF r = d.rect;
    const float f = fill == Fill::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    Sprite part = sprite ? *sprite : Sprite{};
    if (fill == Fill::Horizontal) {
        r.w *= f;
        part.w = std::max(1, static_cast<int>(std::lround(part.w * f)));
    } else if (fill == Fill::Vertical) {
        const float h = r.h * f;
        r.y += r.h - h;
        r.h = h;
        const int ph = std::max(1, static_cast<int>(std::lround(part.h * f)));
        part.y += part.h - ph;
        part.h = ph;
    }
    if (sprite)
        d.backend.DrawSprite(part, r, c, false, false, 0);
    else
        d.backend.FillRect(r, c);
}

}  // namespace engine
