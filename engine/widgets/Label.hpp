#pragma once
// A text widget in the Korean font: wrapped at its rectangle's width when `wrap` is set,
// aligned within the rectangle, optionally outlined or bold. Font size is in canvas units.
//
// The content's texts carry rich-text markup. A label draws <color=...>...</color> runs in
// their colour (the names red, green, blue, orange, yellow, white, black, grey/gray, cyan and
// magenta, or #RRGGBB / #RRGGBBAA) and <b>...</b> runs in bold; tags nest. <i> and
// <size=N> (and their closing tags) are removed but not drawn: no italic, no size change.
// A <color=...> whose value is no colour is removed and keeps the surrounding colour.
// Anything else that looks like a tag, or a valued tag without its '>', stays as text.
// Text with runs is wrapped at spaces and newlines by the label itself; the block of lines
// is aligned as a whole, each line starting at the block's left edge, like plain text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/widgets/Widget.hpp"

namespace engine {

class Label : public Widget {
public:
    enum class Align { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

    // A stretch of text in one style: its own colour (none: the label's) and bold or not.
    struct Run {
        std::string text;
        std::optional<Color> color;
        bool bold = false;
        bool operator==(const Run&) const = default;
    };

    std::string text;
    int fontSize = 24;
    Align alignment = Align::Center;
    bool wrap = true;
    int outline = 0;
    Color outlineColor = Color::Black();
    bool bold = false;

    Label() { raycastTarget = false; }
    TextStyle Style(float scale, float alpha, float widthPx) const;
    // `text` split into its styled runs, tags removed; neighbours in one style are joined
    // and no run is empty.
    static std::vector<Run> Runs(std::string_view text);
    // `text` without its rich-text tags: the runs' texts joined.
    static std::string WithoutMarkup(std::string_view text);
    void DrawWidget(const WidgetDraw& draw) override;
};

}  // namespace engine
