/*
 * Converts between world and screen coordinates and builds the planes that bound the view, from
 * the owner's position, the camera's fields and the screen size. PixelsPerUnit derives its scale
 * from HalfExtentsAt; ScreenToWorldPoint and the orthographic WorldToScreenPoint share it, while a
 * perspective camera projects through view space. Nothing is cached, so changes count from the
 * next call.
 */
#include "engine/render/Camera.hpp"

#include <cmath>
#include <numbers>

#include "engine/core/SceneManager.hpp"
#include "engine/render/Screen.hpp"

namespace engine {

Camera* Camera::Main() {
    for (Camera* c : SceneManager::FindObjectsOfType<Camera>())
        if (c->Enabled() && c->Owner().CompareTag("MainCamera")) return c;
    return nullptr;
}

// Orthographic views ignore the depth. At 60 degrees and depth 10 the half height is 10 *
// tan(30°), about 5.77.
Vector2 Camera::HalfExtentsAt(float depth) const {
    const float halfH =
        orthographic ? orthographicSize : depth * std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
    return {halfH * Screen::Aspect(), halfH};
}

float Camera::PixelsPerUnit() const {
    const float depth = std::fabs(Owner().Position().z);
    // A camera on the plane z = 0 would see no height there in perspective, so depth 10 stands in.
    const float halfH = HalfExtentsAt(depth > 0 ? depth : 10).y;
    return halfH > 0 ? Screen::Height() / (2 * halfH) : 1;
}

FrustumPlanes Camera::CalculateFrustumPlanes() const {
    const Vector3 p = Owner().Position();
    FrustumPlanes planes;
    if (orthographic) {
        const Vector2 h = HalfExtentsAt(0);
        planes[0] = Plane::Through({1, 0, 0}, {p.x - h.x, p.y, p.z});
        planes[1] = Plane::Through({-1, 0, 0}, {p.x + h.x, p.y, p.z});
        planes[2] = Plane::Through({0, 1, 0}, {p.x, p.y - h.y, p.z});
        planes[3] = Plane::Through({0, -1, 0}, {p.x, p.y + h.y, p.z});
    } else {
        const float tv = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
        const float th = tv * Screen::Aspect();
        // The left edge at depth d lies at x = -d * th, where the product with (1, 0, th) is 0;
        // the other sides follow the same pattern.
        planes[0] = Plane::Through({1, 0, th}, p);
        planes[1] = Plane::Through({-1, 0, th}, p);
        planes[2] = Plane::Through({0, 1, tv}, p);
        planes[3] = Plane::Through({0, -1, tv}, p);
    }
    planes[4] = Plane::Through({0, 0, 1}, {p.x, p.y, p.z + nearClipPlane});
    planes[5] = Plane::Through({0, 0, -1}, {p.x, p.y, p.z + farClipPlane});
    return planes;
}

Vector3 Camera::WorldToViewPoint(Vector3 world) const {
    // The position is subtracted first, so the rotation is undone about the camera and not about
    // the world's origin.
    return Owner().Rotation().Inverse() * (world - Owner().Position());
}

Vector2 Camera::ViewToScreenPoint(Vector3 view) const {
    const float halfH = Screen::Height() * 0.5f;
    const float f = 1.0f / std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
    // Keeps the divisor positive for points beside or behind the camera.
    const float depth = view.z > 1e-6f ? view.z : 1e-6f;
    return {Screen::Width() * 0.5f + view.x / depth * f * halfH, halfH - view.y / depth * f * halfH};
}

Vector2 Camera::WorldToScreenPoint(Vector3 world) const {
    if (!orthographic) return ViewToScreenPoint(WorldToViewPoint(world));
    const Vector3 p = Owner().Position();
    const float ppu = PixelsPerUnit();
    return {(world.x - p.x) * ppu + Screen::Width() * 0.5f, Screen::Height() * 0.5f - (world.y - p.y) * ppu};
}

Vector3 Camera::ScreenToWorldPoint(Vector2 screen) const {
    const Vector3 p = Owner().Position();
    const float ppu = PixelsPerUnit();
    return {p.x + (screen.x - Screen::Width() * 0.5f) / ppu, p.y + (Screen::Height() * 0.5f - screen.y) / ppu, 0};
}

}  // namespace engine
