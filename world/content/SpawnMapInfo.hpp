#pragma once
// A destination of the teleport-scroll panel and of the player's map teleport: its name in
// the panel, the scene, the position there and the lowest level that may travel there.
// Scenes author each as an object with a SpawnMapEntry component that the configuration's
// "spawnmap" list references, in display order.
#include <cstdint>
#include <string>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

struct SpawnMapInfo {
    std::string map_name;
    std::string scene;
    engine::Vector3 position;
    std::int32_t ReqLevel = 0;

    bool operator==(const SpawnMapInfo&) const = default;
};

class SpawnMapEntry : public engine::Component {
public:
    SpawnMapInfo info;
};

}  // namespace zarvo
