#pragma once
// The window's back end: an SDL window and renderer (the driver SDL picks, or the one
// named by SDL_RENDER_DRIVER, "software" in the screenshot tests, which then presents the
// window's own framebuffer without OpenGL in between), textures from the
// sprites' image files, text through SDL_ttf in the Korean font (wrap and outline),
// events delivered to Input, Dear ImGui for the developer overlays. SDL stays in the .cpp.
#include <memory>
#include <string>

#include "engine/render/RenderBackend.hpp"

namespace engine {

class SdlBackend final : public RenderBackend {
public:
    // None (with a log line) when no window can be opened.
    static std::unique_ptr<SdlBackend> Open(const std::string& title, int width, int height);
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    bool PollEvents() override;
    void BeginFrame(Color clear) override;
    void DrawSprite(const Sprite& sprite, const RectF& dst, Color tint, bool flipX, bool flipY,
                    float angleDegrees) override;
    void FillRect(const RectF& rect, Color color) override;
    void DrawGeometry(const Sprite* sprite, const std::vector<UIVertex>& triangles) override;
    void DrawLine(Vector2 from, Vector2 to, Color color) override;
    void DrawText(std::string_view utf8, Vector2 topLeft, const TextStyle& style) override;
    Vector2 MeasureText(std::string_view utf8, const TextStyle& style) override;
    void SetClip(const RectF* clip) override;
    void DrawOverlays() override;
    bool ReadPixels(Screenshot& out) override;
    void Present() override;
    void StartTextInput(const RectF& area) override;
    void StopTextInput() override;
    void SetDisplayMode(int width, int height, bool fullScreen) override;

    struct Impl;

private:
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
