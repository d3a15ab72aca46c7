#pragma once
// Clips the drawing and the pointer hits of its object's subtree to its rectangle.
#include "engine/core/Component.hpp"

namespace engine {

class RectMask : public Component {};

}  // namespace engine
