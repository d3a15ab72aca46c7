/*
 * Keeps a table from each live object's address to its serial, which tells a destroyed object from
 * a newer one at the same address.
 */
#include "engine/render/Tracked.hpp"

namespace engine {
namespace {
std::unordered_map<const Tracked*, std::uint64_t>& Live() {
    static std::unordered_map<const Tracked*, std::uint64_t> live;
    return live;
}
std::uint64_t next = 0;
}  // namespace

// Serials start at 1, leaving 0 to empty handles.
Tracked::Tracked() : serial_(++next) { Live()[this] = serial_; }
Tracked::~Tracked() { Live().erase(this); }

bool Tracked::Alive(const Tracked* object, std::uint64_t serial) {
    auto it = Live().find(object);
    return it != Live().end() && it->second == serial;
}

}  // namespace engine
