#pragma once
// Lower objects draw in front: the sprite's sorting order is its y × −1000, cut towards zero.
#include "engine/render/SpriteRenderer.hpp"

namespace zarvo {

class OrderInLayer_Moving : public engine::Component {
public:
    engine::SpriteRenderer* spriteRend = nullptr;
    static int OrderFor(float y) { return static_cast<int>(y * -1000.0f); }

protected:
    void Start() override {
        if (!spriteRend) spriteRend = GetComponent<engine::SpriteRenderer>();
        Apply();
    }
    void LateUpdate() override { Apply(); }

private:
    void Apply() {
        if (spriteRend) spriteRend->sortingOrder = OrderFor(Owner().Position().y);
    }
};

}  // namespace zarvo
