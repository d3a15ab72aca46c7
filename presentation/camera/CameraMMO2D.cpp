/*
 * Keeps the camera on its target by running one follow step after the frame's updates. The target
 * is held through a beacon handle, so a step looks the object up afresh and does nothing once it
 * is gone. Start fills in the area table only when none was set before.
 */
#include "presentation/camera/CameraMMO2D.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/time/Time.hpp"
#include "presentation/camera/csMaps.hpp"
#include "presentation/culling/Ovra_CullingBox2D.hpp"

namespace zarvo {

void CameraMMO2D::SetTarget(engine::GameObject* target) { target_ = engine::ObjectBeacon::On(target); }

engine::GameObject* CameraMMO2D::Target() const { return engine::ObjectBeacon::Object(target_); }

void CameraMMO2D::Awake() {
    if (FollowCamera::IsInstalled()) return;
    FollowCamera::Install(this);
    // Remembers that this camera holds the shared slot, so that destroying a camera that found the
    // slot taken doesn't clear it.
    installed_ = true;
}

void CameraMMO2D::OnDestroy() {
    if (installed_) FollowCamera::Install(nullptr);
    installed_ = false;
}

void CameraMMO2D::Zoom(float steps) {
    auto* camera = GetComponent<engine::Camera>();
    auto* box = GetComponent<Ovra_CullingBox2D>();
    if (zoom_ == 0) zoom_ = box ? static_cast<float>(box->m_size) : camera ? camera->orthographicSize : zoomMax;
    // The fractional height is kept here while the box takes whole numbers, so small steps add up:
    // from 12, two steps of 0.4 give 11.6 (box 12), then 11.2 (box 11).
    zoom_ = std::clamp(zoom_ - steps, zoomMin, zoomMax);
    if (box)
        box->m_size = static_cast<std::int32_t>(std::lround(zoom_));
    else if (camera)
        camera->orthographicSize = zoom_;
}

void CameraMMO2D::Start() {
    if (!map) map = engine::SceneManager::FindObjectOfType<csMaps>();
}

void CameraMMO2D::LateUpdate() { Follow(static_cast<float>(engine::Time::DeltaTime())); }

void CameraMMO2D::Follow(float deltaTime) {
    engine::GameObject* target = Target();
    if (!target) return;
    engine::Vector3 cam = Owner().Position();
    const engine::Vector3 t = target->Position();
    const float d = (engine::Vector2{t.x, t.y} - engine::Vector2{cam.x, cam.y}).Magnitude();
    if (d <= kSnapDistance) {
        // The clamp keeps a slow frame from overshooting: with damp 5, 0.02 s covers a tenth of
        // the way and 0.2 s or more covers all of it.
        const float k = std::clamp(deltaTime * damp, 0.0f, 1.0f);
        cam.x += (t.x + offset.x - cam.x) * k;
        cam.y += (t.y + offset.y - cam.y) * k;
        Owner().SetPosition(cam);
    }
    if (map && !map->IsDestroyed()) {
        const MapInfo* area = map->Find(t);
        if (area) mapname = area->name;
        // Near targets are only followed; a far one is jumped to, named area or not, so
        // that the player is never left off screen after a warp.
        if (d <= kSnapDistance) return;
    }
    Owner().SetPosition({t.x, t.y, cam.z});
}

}  // namespace zarvo
