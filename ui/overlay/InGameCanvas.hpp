#pragma once
// The in-game canvases kept across scene loads: the HUD's (InGameUIHandler) and the touch
// joystick's (InGameJoystickHandler). The first of a kind to wake becomes its Instance and
// survives scene loads; a later copy (brought by the next scene) destroys its object at
// once. Each frame the canvas of its own object is disabled while the active scene is
// GameConfig's mainScene or loadingScene and enabled in every other scene.
// Main loop only.
#include "engine/core/Component.hpp"

namespace engine {
class Canvas;
}

namespace zarvo {

class InGameCanvas : public engine::Component {
public:
    engine::Canvas* canvas = nullptr;

    // Whether the in-game canvases show in the scene of that name.
    static bool ShownIn(const std::string& sceneName);

protected:
    // The kind's Instance slot.
    virtual InGameCanvas*& Slot() = 0;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

class InGameUIHandler : public InGameCanvas {
public:
    static InGameUIHandler* Instance() { return static_cast<InGameUIHandler*>(instance_); }

protected:
    InGameCanvas*& Slot() override { return instance_; }

private:
    static inline InGameCanvas* instance_ = nullptr;
};

class InGameJoystickHandler : public InGameCanvas {
public:
    static InGameJoystickHandler* Instance() { return static_cast<InGameJoystickHandler*>(instance_); }

protected:
    InGameCanvas*& Slot() override { return instance_; }

private:
    static inline InGameCanvas* instance_ = nullptr;
};

}  // namespace zarvo
