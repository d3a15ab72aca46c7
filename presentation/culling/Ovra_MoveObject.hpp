#pragma once
// Demo movers of the cullers: one moves its object along its own left axis, the other turns
// it about the world's up axis through its own position, each by its speed × frame time.
#include "engine/core/Component.hpp"

namespace zarvo {

class Ovra_MoveObject : public engine::Component {
public:
    float moveSpeed = 10;  // units per second

protected:
    void Update() override;
};

class Ovra_RotateObject : public engine::Component {
public:
    float rotationSpeed = 2;  // degrees per second

protected:
    void Update() override;
};

}  // namespace zarvo
