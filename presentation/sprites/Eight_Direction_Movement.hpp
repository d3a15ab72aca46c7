#pragma once
// Reads the raw axes "Horizontal" and "Vertical" each frame and, at each physics step,
// sets `movement` to them × 50 and runs the direction animation on playerAnimatior.
#include "engine/base/Vector2.hpp"
#include "engine/input/Input.hpp"
#include "presentation/sprites/FourDirectionAnimation.hpp"

namespace zarvo {

class Eight_Direction_Movement : public engine::Component {
public:
    engine::Vector2 movement;
    float moveHorizontal = 0;
    float moveVertical = 0;
    engine::Animator* playerAnimatior = nullptr;

    void PlayAnimation(float h, float v) {
        if (playerAnimatior) FourDirectionAnimation(h, v, *playerAnimatior);
    }

protected:
    void Update() override {
        moveHorizontal = engine::Input::GetAxisRaw("Horizontal");
        moveVertical = engine::Input::GetAxisRaw("Vertical");
    }
    void FixedUpdate() override {
        movement = engine::Vector2{moveHorizontal, moveVertical} * 50.0f;
        PlayAnimation(moveHorizontal, moveVertical);
    }
};

}  // namespace zarvo
