#pragma once
// The proximity component of creatures, drops and effects: the layer's proximity component
// (settings, schedule and the new-observer check, see engine/net/NetworkProximityChecker)
// with the game's 2D rule. With checkMethod 1 and not hidden by force, the observers are the
// client connections whose player colliders overlap the circle of radius visRange around
// the object (x, y) on castLayers: for each collider, the network identity of its object or
// of the nearest ancestor that has one, when that identity has an owning connection. Other
// cases are the layer's (hidden by force: the owner only; method 0: the 3D distance to each
// client's player object; any other method decides nothing). ObserverCount answers how many
// clients see the object now. Main loop only.
#include "engine/net/NetworkProximityChecker.hpp"

namespace zarvo {

class NetworkProximityCheckerCustom : public engine::net::NetworkProximityChecker {
public:
    bool OnRebuildObservers(const engine::net::ServerObjects& objects, std::set<std::uint32_t>& observers,
                            bool initialize) override;
};

}  // namespace zarvo
