/*
 * A pair of floats handled by value, with arithmetic done component by component.
 */
#pragma once
// A 2D point or direction in world units.
#include <cmath>

namespace engine {

struct Vector2 {
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Spares the square root when lengths are only compared, provided the limit is squared too:
    // (3, 4) gives 25 here and 5 from Magnitude.
    constexpr float SqrMagnitude() const { return x * x + y * y; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2& operator+=(Vector2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vector2& operator-=(Vector2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    // Exact comparison without tolerance; a NaN component makes it unequal even to itself.
    constexpr bool operator==(const Vector2&) const = default;
};

}  // namespace engine
