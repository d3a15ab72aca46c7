#pragma once
// The direction animation of walking characters: with no input "IsMoving" becomes false
// and nothing else changes; otherwise "IsMoving" becomes true and "Direction" 4 (right),
// 2 (left), 3 (down) or 1 (up), the larger axis deciding and ties going sideways.
#include <cmath>

#include "engine/render/Animator.hpp"

namespace zarvo {

inline void FourDirectionAnimation(float h, float v, engine::Animator& animator) {
    if (h == 0 && v == 0) {
        animator.SetBool("IsMoving", false);
        return;
    }
    animator.SetBool("IsMoving", true);
    if (std::fabs(v) <= std::fabs(h))
        animator.SetInteger("Direction", h > 0 ? 4 : 2);
    else
        animator.SetInteger("Direction", v < 0 ? 3 : 1);
}

}  // namespace zarvo
