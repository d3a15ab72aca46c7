#pragma once
// The in-process link between a host's server and its own client: two queues of framed
// messages, each side draining its own in its Update. Closing it is seen by both sides at
// their next Update.
#include <cstdint>
#include <deque>
#include <vector>

namespace engine::net {

struct LocalLink {
    std::deque<std::vector<std::uint8_t>> toServer;
    std::deque<std::vector<std::uint8_t>> toClient;
    bool open = true;
    bool serverSawOpen = false;
    bool clientSawOpen = false;
};

}  // namespace engine::net
