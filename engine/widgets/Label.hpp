#pragma once
// A text widget in the Korean font: wrapped at its rectangle's width when `wrap` is set,
// aligned within the rectangle, optionally outlined or bold. Font size is in canvas units.
#include <string>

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
    void DrawWidget(const WidgetDraw& draw) override;
};

}  // namespace engine
