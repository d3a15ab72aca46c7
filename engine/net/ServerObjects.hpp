#pragma once
// The server's networked objects: spawning and destroying them on the observing clients
// and sending their state.
//
// Spawn gives an object its network id (counting up from 1, never reused) and shows it to
// every connection the observer rule admits; a connection that becomes ready is shown every
// object it may observe, and a connection that ends leaves every observer set. An object
// with a proximity component (NetworkProximityChecker) has its observers decided by it
// instead of the rule: rebuilt at spawn and, from Update, every visUpdateInterval seconds
// (connections that entered are shown the object, those that left get its destroy), and
// asked about each connection that becomes ready. Each connection may have one player
// object (SetPlayerObject), which the proximity rules measure from.
//
// Arrivals are spread over frames: the spawns a connection receives in one frame (from one
// Update to the next) stop at spawnBytesPerConnection bytes of spawn messages, and all
// connections' at spawnBytesPerFrame; a spawn that begins below both goes whole, however
// large. The rest wait in order, per connection, and go first in the next frames (from
// Update, the connections served in turn), so none is lost; while a connection has some
// waiting, its new spawns wait behind them. A waiting connection does not observe the object
// yet (no state, calls or destroy reach it); an object that leaves its view, or is
// unspawned, before its turn is simply not sent. Never held back: a connection's own objects
// and objects without a proximity component (the scene's own objects, whose targeted calls
// may follow at once). Update runs
// the state schedule once per frame: for every channel on which one of an object's
// components is due, one state message (type 8: packed network id, then every component's
// update part in component order) goes to the object's ready observers when a due
// component reported something; those components' masks are cleared. The object's owning
// connection receives the same message unless a component writes it a part of its own
// (NetworkBehaviour::OnSerializeOwnerUpdate): then it gets that copy instead.
//
// Messages (payloads after the frame header):
//   10 Spawn    packed net id, asset id text, owner flag (1 byte), position (3 floats),
//               then per networked component: u16 byte count and its first state (as that
//               connection receives it, see NetworkBehaviour::OnSerializeFirstState)
//   11 Destroy  packed net id
//    8 State    packed net id, then the update parts
// Main loop only. The objects must call Unspawn before they are destroyed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/net/NetworkConnection.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/NetworkWriter.hpp"

namespace engine::net {

class NetworkBehaviour;
class NetworkProximityChecker;

struct ObjectMessage {
    static constexpr std::uint16_t State = 8;
    static constexpr std::uint16_t Spawn = 10;
    static constexpr std::uint16_t Destroy = 11;
};

class ServerObjects {
public:
    // Whether a connection observes an object; by default every ready connection
    // observes every object (a proximity rule replaces it).
    using ObserverRule = std::function<bool(const NetworkIdentity&, const NetworkConnection&)>;

    explicit ServerObjects(NetworkServer& server);
    ~ServerObjects();
    ServerObjects(const ServerObjects&) = delete;
    ServerObjects& operator=(const ServerObjects&) = delete;

    void SetObserverRule(ObserverRule rule) { rule_ = std::move(rule); }

    // Bytes of spawn messages per frame, to one connection and to all (0: no limit).
    std::size_t spawnBytesPerConnection = 8 * 1024;
    std::size_t spawnBytesPerFrame = 64 * 1024;
    // Spawns waiting for their turn, to one connection and to all.
    std::size_t WaitingSpawns(std::uint32_t connection) const;
    std::size_t WaitingSpawns() const { return waiting_.size(); }

    NetworkServer& Server() const { return server_; }

    // The player object of a connection (what proximity is measured from); null clears it.
    // Forgotten when the object is unspawned or the connection ends.
    void SetPlayerObject(std::uint32_t connection, NetworkIdentity* identity);
    NetworkIdentity* PlayerObject(std::uint32_t connection) const;

    // Gives the object its network id and shows it to its observers; the id, or 0 when
    // the identity is spawned already.
    std::uint32_t Spawn(NetworkIdentity& identity, std::optional<std::uint32_t> owner = std::nullopt);
    // Destroys it on its observers and forgets it.
    void Unspawn(NetworkIdentity& identity);

    NetworkIdentity* Find(std::uint32_t netId) const;
    std::size_t Count() const { return objects_.size(); }

    // Shows or hides one object to one ready connection (a proximity rule's rebuild).
    void AddObserver(NetworkIdentity& identity, NetworkConnection& connection);
    void RemoveObserver(NetworkIdentity& identity, std::uint32_t connection);
    // Asks the object's proximity component for its observers and shows or hides the object
    // to match; without one (or when it decides nothing) an initial rebuild applies the rule
    // and a later one changes nothing.
    void RebuildObservers(NetworkIdentity& identity, bool initialize);

    // Rebuilds the observers of the objects whose proximity interval has passed, then sends
    // the state of every object whose components are due at `now` (seconds).
    void Update(double now);

    // The first state message of an object as the connection receives it when it begins to
    // observe (the owner flag set for the owning connection).
    static std::vector<std::uint8_t> SpawnPayload(NetworkIdentity& identity, std::uint32_t connection);

    // What the objects' messages carried, per networked component type, counted once for
    // every connection a message went to: first-state bytes, update-part bytes, and per
    // dirty bit how often a part that had it set went out. A diagnostic of where the
    // bandwidth goes, for the operators and the benchmarks; the message headers and net ids
    // are in the server's per-type traffic only.
    struct ComponentTraffic {
        std::uint64_t firstStateBytes = 0;
        std::uint64_t updateBytes = 0;
        std::uint64_t updates = 0;  // parts that went out with a dirty mask
        std::array<std::uint64_t, 32> bitSends{};
    };
    const std::map<std::string, ComponentTraffic>& TrafficByComponent() const { return traffic_; }

private:
    // What the per-frame schedule needs of each spawned object, found again only when its
    // object's component count changed.
    struct Parts {
        std::size_t components = 0;
        NetworkProximityChecker* checker = nullptr;
        std::vector<NetworkBehaviour*> behaviours;
        std::vector<ComponentTraffic*> tallies;  // each behaviour's entry of traffic_
    };
    struct Spawned {
        NetworkIdentity* identity;
        Parts parts;
    };
    Parts& PartsOf(std::uint32_t netId, Spawned& spawned, double now);

    // Whether a spawn of the object to the connection waits for a later frame.
    bool HoldsBack(const NetworkIdentity& identity, std::uint32_t connection) const;
    void SendSpawn(NetworkIdentity& identity, NetworkConnection& connection);
    // Sends waiting spawns within this frame's budgets, the connections in turn.
    void SendWaitingSpawns();
    void ForgetWaiting(std::uint32_t netId);
    void EraseWaiting(std::uint32_t netId, std::uint32_t connection);
    // Counts the message just written (parts in partBytes_, due ones in sent_) for its receivers.
    void Tally(const Parts& parts, std::uint64_t receivers);

    NetworkServer& server_;
    ObserverRule rule_;
    std::map<std::uint32_t, Spawned> objects_;
    // The state message being written and the components it carries, kept for their capacity.
    engine::NetworkWriter state_;
    engine::NetworkWriter ownerState_;  // the copy for the owner, when it differs
    std::vector<NetworkBehaviour*> sent_;
    std::vector<std::uint32_t> leaving_;  // a rebuild's connections that stop observing, kept for its capacity
    std::vector<std::size_t> partBytes_;  // each component's part of that message
    std::map<std::uint32_t, NetworkIdentity*> players_;
    std::map<std::string, ComponentTraffic> traffic_;
    std::uint32_t nextId_ = 1;
    // The spawns waiting, as (net id, connection), and each connection's in their order (an
    // entry no longer in waiting_ is skipped).
    std::set<std::pair<std::uint32_t, std::uint32_t>> waiting_;
    std::map<std::uint32_t, std::deque<std::uint32_t>> queues_;
    std::map<std::uint32_t, std::size_t> waitingBy_;  // entries of waiting_, per connection
    std::map<std::uint32_t, std::size_t> spentBy_;  // spawn bytes this frame, per connection
    std::size_t spent_ = 0;                         // and in all
    std::uint32_t firstServed_ = 0;                 // the connection served first next frame
    engine::Event<NetworkConnection&>::Token readyToken_ = 0;
    engine::Event<NetworkConnection&>::Token goneToken_ = 0;
};

}  // namespace engine::net
