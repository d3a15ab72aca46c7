#pragma once
// The drawing surface's size in pixels: the window's, or 1280×720 without one.
namespace engine {

class Screen {
public:
    static int Width();
    static int Height();
    static void SetSize(int width, int height);  // sizes below 1 become 1
    static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }
};

}  // namespace engine
