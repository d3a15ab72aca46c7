#pragma once
// What the drawing of a frame needs of a back end, in screen pixels (origin at the top
// left, y down). The SDL back end draws into a window; the null back end only keeps the
// screen size and counts what it was asked to draw, for servers and tests.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

struct RectF {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

struct TextStyle {
    int size = 24;  // pixels
    Color color = Color::White();
    int wrapWidth = 0;  // pixels; 0 keeps each line whole
    int outline = 0;    // outline thickness in pixels; 0 for none
    Color outlineColor = Color::Black();
    bool bold = false;
};

// A corner of a drawn triangle: screen pixels, colour (the tint of the texture, or the
// fill), and the point of the sprite's own rectangle it shows (0..1 across and down).
struct UIVertex {
    Vector2 position;
    Color color = Color::White();
    Vector2 uv;
};

// An RGBA image read back from the screen, row by row from the top.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;

    // Delivers the window's events (input, resize, close); false once the user closed it.
    virtual bool PollEvents() { return true; }
    virtual void BeginFrame(Color clear) = 0;
    virtual void DrawSprite(const Sprite& sprite, const RectF& dst, Color tint, bool flipX, bool flipY,
                            float angleDegrees) = 0;
    virtual void FillRect(const RectF& rect, Color color) = 0;
    // Triangles, three vertices each (a trailing incomplete one is left out), textured with
    // the sprite or filled with their colours without one.
    virtual void DrawGeometry(const Sprite* sprite, const std::vector<UIVertex>& triangles) = 0;
    virtual void DrawLine(Vector2 from, Vector2 to, Color color) = 0;
    virtual void DrawText(std::string_view utf8, Vector2 topLeft, const TextStyle& style) = 0;
    // Width and height the text takes, wrapping included.
    virtual Vector2 MeasureText(std::string_view utf8, const TextStyle& style) = 0;
    // Limits drawing to a rectangle; none lifts the limit.
    virtual void SetClip(const RectF* clip) = 0;
    // Developer overlays (immediate-mode windows), drawn over everything else.
    virtual void DrawOverlays() {}
    // Reads the frame drawn so far (before Present); false without a surface.
    virtual bool ReadPixels(Screenshot& out) {
        (void)out;
        return false;
    }
    virtual void Present() = 0;
    // Text entry with the platform's input method (composition) over `area`.
    virtual void StartTextInput(const RectF& area) { (void)area; }
    virtual void StopTextInput() {}
    // The window's size in pixels, and full screen (over the whole desktop) or not; a back
    // end without a window ignores it.
    virtual void SetDisplayMode(int width, int height, bool fullScreen) {
        (void)width;
        (void)height;
        (void)fullScreen;
    }
};

}  // namespace engine
