#include "engine/widgets/Label.hpp"

#include <cmath>

namespace engine {

TextStyle Label::Style(float scale, float alpha, float widthPx) const {
    TextStyle s;
    s.size = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    s.color = color.WithAlpha(color.a * alpha);
    s.wrapWidth = wrap ? std::max(1, static_cast<int>(widthPx)) : 0;
    s.outline = static_cast<int>(std::lround(outline * scale));
    s.outlineColor = outlineColor.WithAlpha(outlineColor.a * color.a * alpha);
    s.bold = bold;
    return s;
}

void Label::DrawWidget(const WidgetDraw& d) {
    if (text.empty()) return;
    const TextStyle style = Style(d.scale, d.alpha, d.rect.w);
    const Vector2 size = d.backend.MeasureText(text, style);
    const int a = static_cast<int>(alignment);
    const float x = d.rect.x + (d.rect.w - size.x) * (a % 3) * 0.5f;
    const float y = d.rect.y + (d.rect.h - size.y) * (a / 3) * 0.5f;
    d.backend.DrawText(text, {x, y}, style);
}

}  // namespace engine
