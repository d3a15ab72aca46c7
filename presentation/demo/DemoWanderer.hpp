#pragma once
// A sample creature for map scenes without the world's monsters: it walks to random
// points inside a box around its start (seeded source), drives its animator's "IsMoving"
// and "Direction", registers its sprite with the main camera's culling box and plays
// `arrivalSound` when it reaches a point while its sprite is visible. When followed by the
// camera it also chooses the music half a second after start and whenever the camera's
// map name changes: village music in the area named `villageArea`, battle music elsewhere.
#include <cstdint>
#include <string>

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
    std::string arrivalSound = "monster_hit";
    std::string villageArea;

protected:
    void Start() override;
    void Update() override;

private:
    void PickGoal();
    void ChooseMusic();
    engine::Random random_{1};
    engine::Vector2 home_, goal_;
    float rest_ = 0;
    bool arrived_ = true;
    float musicDelay_ = 0.5f;
    std::string musicFor_;
};

}  // namespace zarvo
