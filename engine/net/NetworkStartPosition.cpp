/*
 * Keeps one process-wide list of start positions, which the components join and leave themselves,
 * and chooses the next spawn place from it at random or in turn.
 */
#include "engine/net/NetworkStartPosition.hpp"

#include <algorithm>

namespace engine::net {
namespace {

struct Registry {
    std::vector<NetworkStartPosition*> positions;
    std::size_t next = 0;
};

Registry& Positions() {
    static Registry registry;
    return registry;
}

}  // namespace

const std::vector<NetworkStartPosition*>& NetworkStartPosition::All() { return Positions().positions; }

NetworkStartPosition* NetworkStartPosition::Next(PlayerSpawnMethod method, const Pick& pick) {
    Registry& registry = Positions();
    if (registry.positions.empty()) return nullptr;
    if (method == PlayerSpawnMethod::Random && pick) {
        const std::size_t index = pick(registry.positions.size());
        // An index past the end is brought back to the last position: with 3 registered, a pick of
        // 3 gives index 2.
        return registry.positions[std::min(index, registry.positions.size() - 1)];
    }
    // The counter passes the end after the last position, and also when positions are removed, so
    // it wraps before it is used.
    if (registry.next >= registry.positions.size()) registry.next = 0;
    return registry.positions[registry.next++];
}

void NetworkStartPosition::Awake() { Positions().positions.push_back(this); }

void NetworkStartPosition::OnDestroy() {
    Registry& registry = Positions();
    std::erase(registry.positions, this);
    if (registry.positions.empty()) registry.next = 0;
}

}  // namespace engine::net
