#pragma once
// Switches the effect's `fire_boom` child on when its animation drops the sword (an
// animation event calls SwordDropped).
#include "engine/core/Component.hpp"

namespace zarvo {

class csAnscientSword : public engine::Component {
public:
    engine::GameObject* fire_boom = nullptr;

    void SwordDropped() {
        if (fire_boom) fire_boom->SetActive(true);
    }
};

}  // namespace zarvo
