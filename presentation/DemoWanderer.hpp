#pragma once
// A sample creature for map scenes without the world's monsters: it walks to random
// points inside a box around its start (seeded source), drives its animator's "IsMoving"
// and "Direction", registers its sprite with the main camera's culling box and, when
// asked, becomes the follow camera's target.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"
#include "engine/random/Random.hpp"

namespace zarvo {

class DemoWanderer : public engine::Component {
public:
    float speed = 2;
    engine::Vector2 range{8, 6};
    bool followedByCamera = false;
    std::int64_t seed = 1;

protected:
    void Start() override;
    void Update() override;

private:
    void PickGoal();
    engine::Random random_{1};
    engine::Vector2 home_, goal_;
    float rest_ = 0;
};

}  // namespace zarvo
