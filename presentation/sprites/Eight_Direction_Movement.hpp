#pragma once
// Reads the raw axes "Horizontal" and "Vertical" each frame and, at each physics step,
// sets `movement` to them × 50, runs the direction animation on playerAnimatior and adds
// `movement` as a force to the 2D body of its own object (taken when it wakes).
#include "engine/base/Vector2.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "presentation/sprites/FourDirectionAnimation.hpp"

namespace zarvo {

class Eight_Direction_Movement : public engine::Component {
public:
    engine::Vector2 movement;
    engine::Rigidbody2D* rb = nullptr;
    float moveHorizontal = 0;
    float moveVertical = 0;
    engine::Animator* playerAnimatior = nullptr;

    void PlayAnimation(float h, float v) {
        if (playerAnimatior) FourDirectionAnimation(h, v, *playerAnimatior);
    }

protected:
    void Awake() override { rb = GetComponent<engine::Rigidbody2D>(); }
    void Update() override {
        moveHorizontal = engine::Input::GetAxisRaw("Horizontal");
        moveVertical = engine::Input::GetAxisRaw("Vertical");
    }
    void FixedUpdate() override {
        movement = engine::Vector2{moveHorizontal, moveVertical} * 50.0f;
        PlayAnimation(moveHorizontal, moveVertical);
        if (rb && !rb->IsDestroyed()) rb->AddForce(movement);
    }
};

}  // namespace zarvo
