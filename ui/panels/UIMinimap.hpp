#pragma once
// The minimap's frame: shown exactly while there is a local player, with the active
// scene's name. Its plus button zooms the minimap camera in (orthographic size
// max(size - step, zoomMin)) and its minus button out (min(size + step, zoomMax)).
// Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Camera;
class Label;
}  // namespace engine

namespace zarvo {

class UIMinimap : public UIPanel {
public:
    float zoomMin = 5;
    float zoomMax = 50;
    float zoomStepSize = 5;
    engine::Label* sceneText = nullptr;
    engine::Button* plusButton = nullptr;
    engine::Button* minusButton = nullptr;
    engine::Camera* minimapCamera = nullptr;

    float ZoomedIn(float size) const;
    float ZoomedOut(float size) const;

protected:
    void Start() override;
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
