#pragma once
// A colour with red, green, blue and alpha channels from 0 to 1.

namespace zarvo {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace zarvo
