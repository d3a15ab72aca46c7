#pragma once
// A text label over a world object (a creature's name, guild and kill-count labels, a
// damage number): the world sets its text and colour on clients, and the renderer draws it
// like any world text. On a process without a window it is never drawn.
#include "engine/render/TextRenderer.hpp"

namespace zarvo {

class FloatingText : public engine::TextRenderer {};

}  // namespace zarvo
