/*
 * Draws text with inline colour and bold tags. Runs splits the string into stretches of one style,
 * and Style supplies the label's base look in pixels. DrawWidget passes a single run to the back
 * end whole; several runs go through LayOut, which breaks lines itself so that a word of mixed
 * styles wraps as one. Text that matches no known tag stays visible as typed.
 */
#include "engine/widgets/Label.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace engine {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A <color=...> value: a name, or '#' and six or eight hex digits (the last two alpha).
std::optional<Color> ParseColor(std::string_view value) {
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.starts_with('#')) {
        const std::string_view hex = value.substr(1);
        // An even length of 6 or 8 keeps hex[i + 1] in range and fills at most four channels.
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        // Alpha starts at 1, so six digits give an opaque colour: #FF8000 becomes 1, 128/255, 0,
        // 1.
        std::array<float, 4> channel{1, 1, 1, 1};
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            channel[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color(channel[0], channel[1], channel[2], channel[3]);
    }
    static constexpr std::pair<std::string_view, Color> kNamed[] = {
        {"red", {1, 0, 0}},
        {"green", {0, 128 / 255.0f, 0}},
        {"blue", {0, 0, 1}},
        {"orange", {1, 165 / 255.0f, 0}},
        {"yellow", {1, 1, 0}},
        {"white", {1, 1, 1}},
        {"black", {0, 0, 0}},
        {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},
        {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},
        {"cyan", {0, 1, 1}},
        {"magenta", {1, 0, 1}},
    };
    for (const auto& [name, color] : kNamed)
        if (value == name) return color;
    return std::nullopt;
}

// A piece of one line in one style, `x` pixels from the line's start.
struct Piece {
    // Until LayOut puts the piece on a line, x stays 0.
    std::string text;
    TextStyle style;
    float x = 0;
    bool blank = false;  // spaces only: takes room, draws nothing
};

struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

// The runs broken into lines: at newlines, and at spaces where the next word would pass
// the wrap width (a word longer than the width keeps a line of its own). Spaces where a
// line wraps are dropped.
std::vector<Line> LayOut(RenderBackend& backend, const std::vector<TextStyle>& styles,
                         const std::vector<Label::Run>& runs, int wrapWidth, int outline) {
    // The outline is taken off both sides of the measured width so neighbouring pieces meet
    // without a gap; DrawWidget adds it back once for the whole block.
    const auto advance = [&](const Piece& p) { return backend.MeasureText(p.text, p.style).x - 2.0f * outline; };
    std::vector<Line> lines(1);
    // Text not yet on a line: the current word and the spaces before it wait here until the word
    // is complete and its full width is known.
    std::vector<Piece> spaces, word;
    const auto append = [](std::vector<Piece>& to, char c, const TextStyle& style, std::size_t run, std::size_t& last,
                           bool blank) {
        // A change of run inside a word starts a new piece, so "<b>ab</b>cd" is two pieces but
        // still one word for wrapping.
        if (to.empty() || last != run) to.push_back({{}, style, 0, blank});
        to.back().text += c;
        last = run;
    };
    const auto place = [&] {
        if (word.empty()) return;
        float spaceWidth = 0, wordWidth = 0;
        for (const Piece& p : spaces) spaceWidth += advance(p);
        for (const Piece& p : word) wordWidth += advance(p);
        // With a wrap width of 100, a line at 70, a space of 5 and a word of 30 make 105, so the
        // word moves down and the space is dropped. An empty line accepts any word, which prevents
        // endless breaking of an overlong one.
        if (wrapWidth > 0 && !lines.back().pieces.empty() && lines.back().width + spaceWidth + wordWidth > wrapWidth) {
            lines.emplace_back();
            spaces.clear();
        }
        Line& line = lines.back();
        for (auto* part : {&spaces, &word})
            for (Piece& p : *part) {
                p.x = line.width;
                line.width += advance(p);
                line.pieces.push_back(std::move(p));
            }
        spaces.clear();
        word.clear();
    };
    // runs.size() is no valid run index, so it stands for "no run yet".
    std::size_t lastSpace = runs.size(), lastWord = runs.size();
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (char c : runs[r].text) {
            if (c == '\n') {
                // The waiting word belongs to the line being ended. A new line follows even if
                // this one is empty, so "a\n\nb" gives three lines.
                place();
                spaces.clear();
                lines.emplace_back();
            } else if (c == ' ') {
                place();
                append(spaces, c, styles[r], r, lastSpace, true);
            } else {
                append(word, c, styles[r], r, lastWord, false);
            }
        }
    }
    // The last word has no space or newline after it to place it.
    place();
    return lines;
}

}  // namespace

TextStyle Label::Style(float scale, float alpha, float widthPx) const {
    TextStyle s;
    s.size = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
    s.color = color.WithAlpha(color.a * alpha);
    // Zero turns wrapping off, so a very narrow widget is held at 1 to keep it on.
    s.wrapWidth = wrap ? std::max(1, static_cast<int>(widthPx)) : 0;
    s.outline = static_cast<int>(std::lround(outline * scale));
    // The text's own alpha is included so that the outline fades together with the glyphs.
    s.outlineColor = outlineColor.WithAlpha(outlineColor.a * color.a * alpha);
    s.bold = bold;
    return s;
}

std::vector<Label::Run> Label::Runs(std::string_view text) {
    std::vector<Run> runs;
    std::vector<std::optional<Color>> colors;  // the open <color> tags, innermost last
    int boldDepth = 0;
    std::string pending;
    // Called before a tag changes the style, so the collected text keeps the style it was read
    // under. Equal neighbours merge: "a<b></b>b" becomes one run and can be drawn whole.
    const auto flush = [&] {
        if (pending.empty()) return;
        Run run{{}, colors.empty() ? std::nullopt : colors.back(), boldDepth > 0};
        if (!runs.empty() && runs.back().color == run.color && runs.back().bold == run.bold) {
            runs.back().text += pending;
        } else {
            run.text = std::move(pending);
            runs.push_back(std::move(run));
        }
        pending.clear();
    };
    // Tags that are removed without changing the style.
    static constexpr std::array<std::string_view, 3> kDropped{"<i>", "</i>", "</size>"};
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        const std::size_t close = rest.find('>');
        if (rest.starts_with("<b>")) {
            flush();
            ++boldDepth;
            i += 3;
        } else if (rest.starts_with("</b>")) {
            flush();
            // Held at zero so a stray closing tag does not cancel a later <b>.
            boldDepth = std::max(0, boldDepth - 1);
            i += 4;
        } else if (rest.starts_with("</color>")) {
            flush();
            if (!colors.empty()) colors.pop_back();
            i += 8;
        } else if (rest.starts_with("<color=") && close != std::string_view::npos) {
            flush();
            // The value starts after the seven characters of "<color=": in "<color=red>" close is
            // 10, so three characters are taken.
            std::optional<Color> c = ParseColor(rest.substr(7, close - 7));
            // An unknown colour repeats the enclosing one, so its </color> removes this entry and
            // not the outer tag's.
            colors.push_back(c ? c : colors.empty() ? std::nullopt : colors.back());
            i += close + 1;
        } else if (rest.starts_with("<size=") && close != std::string_view::npos) {
            i += close + 1;
        } else if (const auto* tag = std::find_if(kDropped.begin(), kDropped.end(),
                                                  [&](std::string_view t) { return rest.starts_with(t); });
                   tag != kDropped.end()) {
            i += tag->size();
        } else {
            pending += text[i++];
        }
    }
    flush();
    return runs;
}

std::string Label::WithoutMarkup(std::string_view text) {
    std::string out;
    for (const Run& run : Runs(text)) out += run.text;
    return out;
}

void Label::DrawWidget(const WidgetDraw& d) {
    if (text.empty()) return;
    const TextStyle base = Style(d.scale, d.alpha, d.rect.w);
    const std::vector<Run> runs = Runs(text);
    if (runs.empty()) return;
    std::vector<TextStyle> styles;
    for (const Run& run : runs) {
        TextStyle s = base;
        // A tag replaces the label's colour, but the label's alpha still applies, so fading the
        // label fades tagged text too.
        if (run.color) s.color = run.color->WithAlpha(run.color->a * color.a * d.alpha);
        s.bold = base.bold || run.bold;
        styles.push_back(s);
    }
    const int a = static_cast<int>(alignment);
    const auto origin = [&](Vector2 size) {
        // The alignment value is read as row * 3 + column: 5 is column 2 and row 1, placing the
        // text after all the spare width and half the spare height.
        return Vector2{d.rect.x + (d.rect.w - size.x) * (a % 3) * 0.5f, d.rect.y + (d.rect.h - size.y) * (a / 3) * 0.5f};
    };
    if (runs.size() == 1) {  // one style: the back end wraps and draws it whole
        d.backend.DrawText(runs[0].text, origin(d.backend.MeasureText(runs[0].text, styles[0])), styles[0]);
        return;
    }

    TextStyle single = base;
    single.wrapWidth = 0;
    for (TextStyle& s : styles) s.wrapWidth = 0;
    const int o = base.outline;
    // LayOut gets the real wrap width while the styles have theirs set to 0, so the back end does
    // not wrap the pieces again.
    const std::vector<Line> lines = LayOut(d.backend, styles, runs, base.wrapWidth, o);
    const float lineHeight = d.backend.MeasureText("A", single).y;
    // The difference between two lines and one leaves out whatever is counted once per text:
    // heights 36 and 20 give a pitch of 16, so three lines take 20 + 32 = 52.
    const float pitch = d.backend.MeasureText("A\nA", single).y - lineHeight;
    float widest = 0;
    for (const Line& line : lines) widest = std::max(widest, line.width);
    const Vector2 at = origin({widest + 2.0f * o, lineHeight + pitch * static_cast<float>(lines.size() - 1)});

    // As the back end does for one text: every outline under every glyph.
    for (int pass = o > 0 ? 0 : 1; pass < 2; ++pass)
        for (std::size_t i = 0; i < lines.size(); ++i)
            for (const Piece& p : lines[i].pieces) {
                if (p.blank) continue;
                TextStyle s = p.style;
                Vector2 to{at.x + p.x, at.y + pitch * static_cast<float>(i)};
                if (pass == 0) {
                    // The first pass makes the glyphs clear so that just their outline shows.
                    s.color = Color::Clear();
                } else if (o > 0) {
                    s.outline = 0;
                    // Without its outline a glyph would start at the corner of the box, so it is
                    // moved in by the outline's width to sit inside the one already drawn.
                    to = {to.x + o, to.y + o};
                }
                d.backend.DrawText(p.text, to, s);
            }
}

}  // namespace engine
