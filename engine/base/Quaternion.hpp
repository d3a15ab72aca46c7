#pragma once
// A rotation in 3D as a unit quaternion. Angles are in degrees; positive turns are
// counter-clockwise when looking down the axis towards the origin (right-handed about
// each axis: a positive turn about z takes x towards y, about y takes z towards x).
// Euler angles apply z first, then x, then y.
#include <cmath>
#include <numbers>

#include "engine/base/Vector3.hpp"

namespace engine {

struct Quaternion {
    float w = 1;
    float x = 0;
    float y = 0;
    float z = 0;

    static constexpr Quaternion Identity() { return {}; }
    // A turn of `degrees` about `axis` (any length but zero; a zero axis gives no turn).
    static Quaternion AngleAxis(float degrees, Vector3 axis) {
        const float length = axis.Magnitude();
        if (length == 0) return {};
        const float half = degrees * std::numbers::pi_v<float> / 360.0f;
        const float s = std::sin(half) / length;
        return {std::cos(half), axis.x * s, axis.y * s, axis.z * s};
    }
    static Quaternion Euler(Vector3 degrees) {
        return AngleAxis(degrees.y, {0, 1, 0}) * AngleAxis(degrees.x, {1, 0, 0}) * AngleAxis(degrees.z, {0, 0, 1});
    }

    // This rotation after `o`.
    constexpr Quaternion operator*(Quaternion o) const {
        return {w * o.w - x * o.x - y * o.y - z * o.z, w * o.x + x * o.w + y * o.z - z * o.y,
                w * o.y - x * o.z + y * o.w + z * o.x, w * o.z + x * o.y - y * o.x + z * o.w};
    }
    // The point turned by this rotation.
    constexpr Vector3 operator*(Vector3 v) const {
        const Vector3 u{x, y, z};
        const Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    constexpr Quaternion Inverse() const { return {w, -x, -y, -z}; }
    constexpr bool IsIdentity() const { return x == 0 && y == 0 && z == 0; }
    constexpr bool operator==(const Quaternion&) const = default;

    // The turn about z that brings x to where this rotation takes it, in degrees
    // (-180..180): the drawing angle of a flat sprite.
    float AngleZ() const {
        const Vector3 right = *this * Vector3{1, 0, 0};
        return std::atan2(right.y, right.x) * 180.0f / std::numbers::pi_v<float>;
    }
};

}  // namespace engine
