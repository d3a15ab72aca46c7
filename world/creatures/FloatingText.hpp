#pragma once
// The text that a floating object shows (a damage number); the presentation layer draws it
// over the object. Set by the world when it makes the object.
#include <string>

#include "engine/core/Component.hpp"

namespace zarvo {

class FloatingText : public engine::Component {
public:
    std::string text;
};

}  // namespace zarvo
