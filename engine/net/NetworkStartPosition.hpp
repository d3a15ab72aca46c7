#pragma once
// A start position of a map scene: the layer's registry of where players may appear.
// The component registers itself when it wakes and leaves the registry when it is
// destroyed; the registry keeps registration order. Next() hands out the next position:
// at random (with the caller's pick of an index below the count) or round robin, none
// when nothing is registered. Main loop only.
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/core/Component.hpp"

namespace engine::net {

enum class PlayerSpawnMethod { Random, RoundRobin };

class NetworkStartPosition : public Component {
public:
    // Picks an index below the count it is given.
    using Pick = std::function<std::size_t(std::size_t count)>;

    // The registered start positions, in registration order.
    static const std::vector<NetworkStartPosition*>& All();
    // Random needs `pick`; without one it goes round robin.
    static NetworkStartPosition* Next(PlayerSpawnMethod method, const Pick& pick = {});

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace engine::net
