#pragma once
// A map portal: a trigger area whose object also holds a 2D trigger collider. When the
// collider of a player's object (or of one of its children) enters it on the server, the
// player travels through the map room to `position` on the map scene `map`: the room
// warps it when `map` is this map and otherwise asks the master for the other map's
// access. Anything else that walks in (monsters, pets, NPCs) is ignored, and so is every
// enter on a client: the server alone moves players. Main loop only.
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "engine/physics2d/ITriggerListener2D.hpp"

namespace zarvo {

class TeleportPortal : public engine::Component, public engine::ITriggerListener2D {
public:
    std::string map;           // the target map scene's name
    engine::Vector3 position;  // the arrival point there

    void OnTriggerEnter2D(engine::Collider2D& other) override;
};

}  // namespace zarvo
