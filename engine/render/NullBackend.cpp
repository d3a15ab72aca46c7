/*
 * Estimates text size without a font, by adding half the font size for each code point and
 * starting lines at newlines and at the wrap width.
 */
#include "engine/render/NullBackend.hpp"

#include <algorithm>

namespace engine {

Vector2 NullBackend::MeasureText(std::string_view utf8, const TextStyle& style) {
    const float glyph = style.size * 0.5f;
    float widest = 0, line = 0;
    int lines = 1;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte of a code point
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
            continue;
        }
        // With size 20 and wrapWidth 25 the third glyph would reach 30 and starts a new line; line
        // > 0 keeps a too wide first glyph from leaving an empty line.
        if (style.wrapWidth > 0 && line + glyph > style.wrapWidth && line > 0) {
            widest = std::max(widest, line);
            line = 0;
            ++lines;
        }
        line += glyph;
    }
    return {std::max(widest, line) + 2.0f * style.outline,
            static_cast<float>(lines * style.size) + 2.0f * style.outline};
}

}  // namespace engine
