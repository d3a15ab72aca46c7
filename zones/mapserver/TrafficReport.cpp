/*
 * Copies the traffic counters into snapshots and formats the difference between two of them as
 * text. TrafficSnapshot::Of takes the copy; TrafficLines subtracts one from the other, scales by
 * client-seconds and labels the bits through FieldName. The snapshot passed as `from` must be the
 * earlier one of the same server, since the byte counts by type are unsigned and would wrap if
 * swapped.
 */
#include "zones/mapserver/TrafficReport.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/net/RemoteCalls.hpp"
#include "player/Player.hpp"
#include "replication/CorvinLimitWorkaround.hpp"
#include "world/creatures/Entity.hpp"

namespace zarvo {
namespace {

using engine::net::ObjectMessage;
using engine::net::ServerObjects;

// Rounds to a whole number, so a small rate such as 0.4 prints as 0 even though traffic was sent.
std::string Rate(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The field names of a world state's dirty bits (its class chain shares one mask); bit
// numbers for the components that have no table here.
std::string FieldName(const std::string& component, int bit) {
    // Compares masks rather than indexes: bit 3 matches the field whose bit is 0x8. An empty
    // result means that the table has no such field.
    const auto find = [bit](auto fields) -> std::string {
        for (const auto& field : fields)
            if (field.bit == (1u << bit)) return std::string(field.name);
        return {};
    };
    std::string name;
    // PlayerState tries the Entity table first and its own table only if that finds nothing. Any
    // other component falls through to a label such as "bit 3".
    if (component == "EntityState" || component == "PlayerState") name = find(Entity::SyncFields());
    if (name.empty() && component == "PlayerState") name = find(Player::SyncFields());
    return name.empty() ? "bit " + std::to_string(bit) : name;
}

// A message type that has not been counted yet has no entry and reads as 0, so it can still be
// subtracted.
std::uint64_t TypeBytes(const engine::net::NetworkServer::Traffic& t, std::uint16_t type) {
    const auto it = t.bytesByType.find(type);
    return it == t.bytesByType.end() ? 0 : it->second;
}

}  // namespace

TrafficSnapshot TrafficSnapshot::Of(const engine::net::NetworkServer& server, const ServerObjects* objects) {
    TrafficSnapshot snapshot;
    snapshot.server = server.SentTraffic();
    // Without server objects the component map stays empty, and the two component lines then hold
    // only their headings.
    if (objects) snapshot.components = objects->TrafficByComponent();
    return snapshot;
}

std::vector<std::string> TrafficLines(const TrafficSnapshot& from, const TrafficSnapshot& to, double clientSeconds) {
    // Multiplier applied to every difference: 12000 bytes over 60 client-seconds give 200 B/s.
    // With no client time the rates all become 0 instead of dividing by zero.
    const double per = clientSeconds > 0 ? 1.0 / clientSeconds : 0.0;
    const auto delta = [&](std::uint16_t type) {
        return static_cast<double>(TypeBytes(to.server, type) - TypeBytes(from.server, type)) * per;
    };
    const double payload = static_cast<double>(to.server.bytes - from.server.bytes) * per;
    const double wire = static_cast<double>(to.server.wire.bytes - from.server.wire.bytes) * per;
    const double datagrams = static_cast<double>(to.server.wire.datagrams - from.server.wire.datagrams) * per;
    const double spawns = delta(ObjectMessage::Spawn), updates = delta(ObjectMessage::State),
                 destroys = delta(ObjectMessage::Destroy), calls = delta(engine::net::RemoteMessage::Call),
                 lists = delta(CorvinLimitWorkaround::kListChangeMessage);
    std::vector<std::string> lines;
    // "other" is what remains of the payload after the five named kinds: 500 B/s in total with 450
    // named leaves 50. A new kind given its own figure must also be subtracted here.
    lines.push_back("traffic by kind, B/s per client: first states " + Rate(spawns) + ", updates " + Rate(updates) +
                    ", list changes " + Rate(lists) + ", destroys " + Rate(destroys) + ", calls " + Rate(calls) +
                    ", other " + Rate(payload - spawns - updates - lists - destroys - calls) + "; framed " + Rate(payload) +
                    ", on the wire " + Rate(wire) + " in " + Rate(datagrams) + " datagrams/s");

    struct Row {
        std::string name;
        ServerObjects::ComponentTraffic t;
    };
    std::vector<Row> rows;
    for (const auto& [name, now] : to.components) {
        // Starts from a copy of the later totals, since the subtraction below changes it. A
        // component missing from the earlier snapshot keeps its full totals, as all its traffic
        // falls in between.
        Row row{name, now};
        if (const auto it = from.components.find(name); it != from.components.end()) {
            row.t.firstStateBytes -= it->second.firstStateBytes;
            row.t.updateBytes -= it->second.updateBytes;
            row.t.updates -= it->second.updates;
            for (int bit = 0; bit < 32; ++bit) row.t.bitSends[bit] -= it->second.bitSends[bit];
        }
        rows.push_back(std::move(row));
    }
    std::string updateLine = "update parts, B/s per client:";
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.t.updateBytes > b.t.updateBytes; });
    for (const Row& row : rows) {
        if (row.t.updateBytes == 0) continue;
        updateLine += " " + row.name + " " + Rate(static_cast<double>(row.t.updateBytes) * per) + " (" +
                      Rate(static_cast<double>(row.t.updates) * per) + " parts/s;";
        // Count first, bit second, so that sorting the pairs orders them by how often the field
        // was sent.
        std::vector<std::pair<std::uint64_t, int>> bits;
        for (int bit = 0; bit < 32; ++bit)
            if (row.t.bitSends[bit] > 0) bits.emplace_back(row.t.bitSends[bit], bit);
        // Sorting through reverse iterators puts the largest count first; equal counts list the
        // higher bit first. Only the first six are printed.
        std::sort(bits.rbegin(), bits.rend());
        for (std::size_t i = 0; i < bits.size() && i < 6; ++i)
            updateLine += " " + FieldName(row.name, bits[i].second) + " " +
                          Rate(static_cast<double>(bits[i].first) * per) + "/s";
        updateLine += ")";
    }
    lines.push_back(updateLine);
    std::string firstLine = "first-state parts, B/s per client:";
    // The same rows are sorted again, because the components with the largest updates need not
    // have the largest first states.
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.t.firstStateBytes > b.t.firstStateBytes; });
    for (const Row& row : rows)
        if (row.t.firstStateBytes > 0)
            firstLine += " " + row.name + " " + Rate(static_cast<double>(row.t.firstStateBytes) * per);
    lines.push_back(firstLine);
    return lines;
}

}  // namespace zarvo
