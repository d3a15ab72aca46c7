#pragma once
// A colour with alpha, each channel 0 to 1 (values outside are kept: fades may overshoot).
#include <cmath>
#include <cstdint>

namespace engine {

struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Yellow() { return {1, 0.92f, 0.016f, 1}; }

    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;

    // One channel as a byte: clamped to 0..1 (NaN as 0), scaled to 255 and rounded half to even.
    static std::uint8_t Byte(float channel) {
        if (!(channel > 0.0f)) return 0;
        if (channel >= 1.0f) return 255;
        return static_cast<std::uint8_t>(std::nearbyint(channel * 255.0f));
    }
};

}  // namespace engine
