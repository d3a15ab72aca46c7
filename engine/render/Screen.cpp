/*
 * Holds the surface size in two file-level variables, kept at 1 or more so that Aspect cannot
 * divide by zero.
 */
#include "engine/render/Screen.hpp"

#include <algorithm>

namespace engine {
namespace {
int width = 1280;
int height = 720;
}  // namespace

int Screen::Width() { return width; }
int Screen::Height() { return height; }
void Screen::SetSize(int w, int h) {
    width = std::max(1, w);
    height = std::max(1, h);
}

}  // namespace engine
