#pragma once
// The follow camera of the client's main camera. After each frame's updates it moves
// towards its target: smoothly (linear interpolation by frame time × damp, at most 1,
// towards target + offset) while the target is within 20 units, by a jump onto the
// target when it is farther. It names the first map area of the scene's csMaps that holds
// the target (`mapname`, kept while the target is outside every area). Without an area
// table it stands on the target at the end of every frame. A destroyed target stops all
// movement and naming. The first follow camera to wake is the world's FollowCamera until
// it is destroyed. A zoom changes the view's half height between zoomMin and zoomMax: the
// culling box's size when the camera has one (the box sets the camera's size), else the
// camera's own.
#include <string>

#include "engine/base/Vector2.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/ObjectBeacon.hpp"
#include "world/services/FollowCamera.hpp"

namespace zarvo {

class csMaps;

class CameraMMO2D : public engine::Component, public FollowCamera {
public:
    static constexpr float kSnapDistance = 20;

    engine::Vector2 offset;
    float damp = 5;
    std::string mapname;
    csMaps* map = nullptr;
    float zoomMin = 4;
    float zoomMax = 12;

    void SetTarget(engine::GameObject* target);
    engine::GameObject* Target() const;
    // FollowCamera.
    void Follow(engine::GameObject* target) override { SetTarget(target); }
    std::string AreaName() const override { return mapname; }
    void Zoom(float steps) override;

    // One follow step for a frame of `deltaTime` seconds (LateUpdate passes the frame time).
    void Follow(float deltaTime);

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    engine::WeakHandle<engine::ObjectBeacon> target_;
    bool installed_ = false;
    float zoom_ = 0;  // the view's half height after the zooms, 0 before the first
};

// A camera setting holder: pixels per world unit and zoom; nothing reads them.
class PixelDensityCamera : public engine::Component {
public:
    float pixelsToUnits = 100;
    std::int32_t zoom = 1;
};

}  // namespace zarvo
