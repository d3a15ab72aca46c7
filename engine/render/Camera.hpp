#pragma once
// A camera at its object's position, looking along +z (the 2D world lies in the x-y plane
// in front of it). Orthographic by default: orthographicSize is half the view's height in
// world units. Screen points are pixels from the top-left corner, y down.
//
// A perspective camera also draws the 3D meshes (MeshRenderer): its object's rotation
// turns the view, which looks along the object's forward axis with x right and y up, and
// WorldToScreenPoint projects through that view.
//
// The main camera is the first enabled camera on an active object tagged "MainCamera".
#include "engine/base/Color.hpp"
#include "engine/base/Vector2.hpp"
#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/render/Plane.hpp"

namespace engine {

class Camera : public Component {
public:
    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;  // vertical, degrees, for perspective cameras
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};

    static Camera* Main();

    // Left, right, bottom, top, near, far; normals point into the view.
    FrustumPlanes CalculateFrustumPlanes() const;
    // The view's half width and height in world units at distance `depth` in front.
    Vector2 HalfExtentsAt(float depth) const;
    // Pixels per world unit on the plane z = 0.
    float PixelsPerUnit() const;
    Vector2 WorldToScreenPoint(Vector3 world) const;
    // A world point in the perspective view's space: x right, y up, z the depth ahead.
    Vector3 WorldToViewPoint(Vector3 world) const;
    // The screen point of a view-space point in front of the camera (z > 0).
    Vector2 ViewToScreenPoint(Vector3 view) const;
    // The world point on the plane z = 0 under a screen point.
    Vector3 ScreenToWorldPoint(Vector2 screen) const;
};

}  // namespace engine
