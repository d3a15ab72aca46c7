#pragma once
// The back end of servers and tests: no window, no drawing. It counts the calls of the
// last frame and measures text as if every code point were half the font size wide.
#include "engine/render/RenderBackend.hpp"

namespace engine {

class NullBackend final : public RenderBackend {
public:
    struct Counts {
        int sprites = 0, rects = 0, lines = 0, texts = 0, meshes = 0;
        std::size_t vertices = 0;
    };

    const char* Name() const override { return "null"; }
    void BeginFrame(Color) override {
        last_ = current_;
        current_ = {};
    }
    void DrawSprite(const Sprite&, const RectF&, Color, bool, bool, float) override { ++current_.sprites; }
    void FillRect(const RectF&, Color) override { ++current_.rects; }
    void DrawGeometry(const Sprite*, const std::vector<UIVertex>& triangles) override {
        ++current_.meshes;
        current_.vertices += triangles.size() / 3 * 3;
    }
    void DrawLine(Vector2, Vector2, Color) override { ++current_.lines; }
    void DrawText(std::string_view, Vector2, const TextStyle&) override { ++current_.texts; }
    Vector2 MeasureText(std::string_view utf8, const TextStyle& style) override;
    void SetClip(const RectF*) override {}
    void Present() override { last_ = current_; }
    // What the frame drawn last asked for.
    const Counts& LastFrame() const { return last_; }

private:
    Counts current_, last_;
};

}  // namespace engine
