#pragma once
// Fades one renderer in and out through the alpha of its own material's "_Color", frame by
// frame. The cullers add it to every renderer they register and set its speeds. A request
// in the other direction during a fade is ignored (the fade finishes first).
#include "engine/core/Component.hpp"
#include "engine/render/Renderer.hpp"

namespace zarvo {

class Ovra_FadeManager : public engine::Component {
public:
    bool isVisible = false;
    engine::Renderer* thisRenderer = nullptr;
    float fadingInSpeed = 2;
    float fadingOutSpeed = 5;
    bool inProgressFI = false;
    bool inProgressFO = false;

    void SetVisible();
    void SetInvisible();
    void SetVisibleImmediately();
    void SetInvisibleImmediately();
    bool IsObjectVisible() const { return isVisible; }

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Renderer* Target();
    float Alpha();
    void SetAlpha(float alpha);
};

}  // namespace zarvo
