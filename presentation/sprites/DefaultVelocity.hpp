#pragma once
// Gives a 2D body its starting velocity at its first frame. Without a body it warns and
// does nothing.
#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class Rigidbody2D;
}

namespace zarvo {

class DefaultVelocity : public engine::Component {
public:
    engine::Rigidbody2D* rigidBody = nullptr;
    engine::Vector2 velocity;

protected:
    void Start() override;
};

}  // namespace zarvo
