#pragma once
// A text widget in the Korean font: wrapped at its rectangle's width when `wrap` is set,
// aligned within the rectangle, optionally outlined or bold. Font size is in canvas units.
// The content's texts carry rich-text markup (<b>, <i>, <color=...>, <size=...> and their
// closing tags); a label draws the text without it (no inline styles are drawn).
#include <string>
#include <string_view>

#include "engine/widgets/Widget.hpp"

namespace engine {

class Label : public Widget {
public:
    enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    std::string text;
    int fontSize = 24;
    Align alignment = Align::Center;
    bool wrap = true;
    int outline = 0;
    Color outlineColor = Color::Black();
    bool bold = false;

    Label() { raycastTarget = false; }
    TextStyle Style(float scale, float alpha, float widthPx) const;
    // `text` without its rich-text tags; any other '<' stays.
    static std::string WithoutMarkup(std::string_view text);
    void DrawWidget(const WidgetDraw& draw) override;
};

}  // namespace engine
