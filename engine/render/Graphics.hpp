#pragma once
// The process's drawing: its back end, the sorting layers and each frame's drawing.
//
// Install chooses the back end for the application: the null back end with -batchmode or
// -nographics (and whenever no window can be opened, which is logged), else a resizable
// 1280×720 SDL window. It hooks into the frame loop: the window's events are delivered
// (to Input) as an early step, and the frame is drawn by the loop's draw hook: the main
// camera's world (renderers in sorting order, then debug shapes), then the overlay passes
// in their order (the widget canvases), then the developer overlays. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/render/RenderBackend.hpp"

namespace engine {

class Graphics {
public:
    static void Install();
    // Install with a given back end (a window of the caller's size, in tests): it draws
    // every frame and delivers its events.
    static void InstallWith(std::unique_ptr<RenderBackend> backend);
    static void SetBackend(std::unique_ptr<RenderBackend> backend);
    static RenderBackend& Backend();
    static bool HasWindow();

    // Sorting layers from back to front; names not listed sort with "Default".
    static void SetSortingLayers(std::vector<std::string> names);
    static int SortingLayerIndex(std::string_view name);

    // Screen-space passes drawn after the world, lower order first. Returns a token.
    static int AddOverlayPass(int order, std::function<void(RenderBackend&)> pass);
    static void RemoveOverlayPass(int token);

    // Draws one frame into the back end without presenting it.
    static void Render();
    // Render, then Present: the loop's draw hook.
    static void DrawFrame();
    // Render, read the pixels back, then Present. False without a surface.
    static bool Capture(Screenshot& out);
    // Reads the next frame the loop draws before it is presented and hands it over (an
    // empty screenshot without a surface). Requests queue in order, one per frame drawn.
    static void CaptureNextFrame(std::function<void(const Screenshot&)> done);

    // Back to the null back end with the default layers and no passes. For tests.
    static void Reset();
};

// Debug shapes in world units, drawn over the world for `seconds` of game time (one frame
// when 0), without depth test.
class DebugDraw {
public:
    static void Line(Vector3 from, Vector3 to, Color color, float seconds = 0);
    static std::size_t Pending();
    static void Clear();
};

}  // namespace engine
