#pragma once
// A portal zone of a map: a trigger area whose object also holds a 2D trigger collider,
// with the destination in the same map (`to_the_Area`, the object whose position is the
// arrival point, an object of the same scene that lives as long as the zone) and the
// lowest level that may pass (`reqLevel`).
//
// It runs on the server only: when the collider of a "Player"-tagged object with a player
// of at least `reqLevel` enters the trigger, the zone runs that player's cancel-action and
// town-portal bodies itself, with the destination's x and y (no client sends these for a
// zone). The player's own CmdTownPortal is accepted only while the player's body touches
// a zone whose destination is the commanded point (compared exactly: 4-byte floats travel
// unchanged) and whose level the player reaches. Main loop only.
#include <cstdint>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"

namespace engine {
class GameObject;
}

namespace zarvo {

class transportManager : public engine::Component, public engine::ITriggerListener2D {
public:
    engine::GameObject* to_the_Area = nullptr;
    std::int32_t reqLevel = 0;

    // Whether the zone leads to `destination` and lets a player of `level` pass.
    bool Admits(engine::Vector2 destination, std::int32_t level) const;

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace zarvo
