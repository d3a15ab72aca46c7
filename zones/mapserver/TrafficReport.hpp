#pragma once
// What a map server sent its clients, broken down for the operators and the benchmarks:
// per message kind, on the wire (the datagram library's headers, acknowledgements and
// pings included), and per networked component, with how often each synchronised field
// of the world's states went out. Rates are per client and second, over the
// client-seconds between two snapshots. Main loop only (it reads the server's counters).
#include <map>
#include <string>
#include <vector>

#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"

namespace zarvo {

struct TrafficSnapshot {
    engine::net::NetworkServer::Traffic server;
    std::map<std::string, engine::net::ServerObjects::ComponentTraffic> components;

    static TrafficSnapshot Of(const engine::net::NetworkServer& server, const engine::net::ServerObjects* objects);
};

// Three lines: bytes by message kind and on the wire; update bytes by component with their
// most frequent fields; first-state bytes by component. Each says "B/s per client".
std::vector<std::string> TrafficLines(const TrafficSnapshot& from, const TrafficSnapshot& to, double clientSeconds);

}  // namespace zarvo
