#pragma once
// Developer overlays: immediate-mode (Dear ImGui) windows drawn over the frame by the
// window's back end. Each entry is called once per drawn frame and may call ImGui; the
// font holds the Korean glyphs. Without a window nothing is called.
#include <functional>

namespace engine {

class DevOverlay {
public:
    static int Add(std::function<void()> window);
    static void Remove(int token);
    static bool Empty();
    static void DrawAll();
    static void Clear();
};

}  // namespace engine
