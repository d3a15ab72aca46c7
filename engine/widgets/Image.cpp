/*
 * Shows a fraction of an image by cutting the rectangle and the sprite's source region alike, so a
 * partial fill crops the picture instead of squeezing it. DrawWidget sends the result to the back
 * end, while BuildMesh expresses it as two triangles with texture coordinates.
 */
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
        // At least one source pixel is kept: a width of 10 at 0.02 rounds to 0 and becomes 1.
        part.w = std::max(1, static_cast<int>(std::lround(part.w * f)));
    } else if (fill == Fill::Vertical) {
        const float h = r.h * f;
        // The top edge moves down so the bottom stays fixed: height 100 at 0.25 shifts y by 75 and
        // leaves 25.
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

bool Image::BuildMesh(const WidgetDraw& d, std::vector<UIVertex>& out, SpriteRef& texture) const {
    const float f = fill == Fill::None ? 1.0f : std::clamp(fillAmount, 0.0f, 1.0f);
    RectF r = d.rect;
    float u1 = 1, v0 = 0;  // the shown part of the sprite: u 0..u1, v v0..1
    if (fill == Fill::Horizontal) {
        r.w *= f;
        u1 = f;
    } else if (fill == Fill::Vertical) {
        r.y += r.h - r.h * f;
        r.h *= f;
        v0 = 1 - f;
    }
    out.clear();
    texture = sprite;
    if (f <= 0) return true;
    const Color c = color.WithAlpha(color.a * d.alpha);
    const UIVertex tl{{r.x, r.y}, c, {0, v0}}, tr{{r.x + r.w, r.y}, c, {u1, v0}};
    const UIVertex br{{r.x + r.w, r.y + r.h}, c, {u1, 1}}, bl{{r.x, r.y + r.h}, c, {0, 1}};
    out = {tl, tr, br, br, bl, tl};
    return true;
}

}  // namespace engine
