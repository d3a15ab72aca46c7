#include "engine/widgets/Label.hpp"

#include <array>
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

std::string Label::WithoutMarkup(std::string_view text) {
    // Tags that stand alone, and tags that take a value up to their '>'.
    static constexpr std::array<std::string_view, 6> kWhole{"<b>", "</b>", "<i>", "</i>", "</color>", "</size>"};
    static constexpr std::array<std::string_view, 2> kValued{"<color=", "<size="};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        std::size_t skip = 0;
        for (std::string_view tag : kWhole)
            if (rest.starts_with(tag)) skip = tag.size();
        for (std::string_view tag : kValued)
            if (const std::size_t end = rest.find('>'); rest.starts_with(tag) && end != std::string_view::npos)
                skip = end + 1;
        if (skip) {
            i += skip;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void Label::DrawWidget(const WidgetDraw& d) {
    if (text.empty()) return;
    const TextStyle style = Style(d.scale, d.alpha, d.rect.w);
    const std::string shown = WithoutMarkup(text);
    const Vector2 size = d.backend.MeasureText(shown, style);
    const int a = static_cast<int>(alignment);
    const float x = d.rect.x + (d.rect.w - size.x) * (a % 3) * 0.5f;
    const float y = d.rect.y + (d.rect.h - size.y) * (a / 3) * 0.5f;
    d.backend.DrawText(shown, {x, y}, style);
}

}  // namespace engine
