#pragma once
// Makes one sprite follow another's animation: after each frame's updates `renderer` shows
// the sprite of spritesToAnimate named like sourceAnimation's current sprite (none without
// a match).
#include <vector>

#include "engine/render/SpriteRenderer.hpp"

namespace zarvo {

class SubAnimation : public engine::Component {
public:
    engine::SpriteRenderer* sourceAnimation = nullptr;
    engine::SpriteRenderer* renderer = nullptr;
    std::vector<engine::SpriteRef> spritesToAnimate;

protected:
    void LateUpdate() override {
        if (!renderer) return;
        renderer->sprite = nullptr;
        if (!sourceAnimation || !sourceAnimation->sprite) return;
        for (const auto& s : spritesToAnimate)
            if (s && s->name == sourceAnimation->sprite->name) {
                renderer->sprite = s;
                return;
            }
    }
};

}  // namespace zarvo
