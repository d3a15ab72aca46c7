#pragma once
// Ends an attack from an animation event: AttackTimer sets "IsAttacking" false.
#include "engine/render/Animator.hpp"

namespace zarvo {

class Attack_Timer : public engine::Component {
public:
    engine::Animator* characterAnimator = nullptr;
    void AttackTimer() {
        if (characterAnimator) characterAnimator->SetBool("IsAttacking", false);
    }

protected:
    void Start() override { characterAnimator = GetComponent<engine::Animator>(); }
};

}  // namespace zarvo
