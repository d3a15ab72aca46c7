#pragma once
// One registered room on the master, with its access bookkeeping: requests under way to
// the room's game server, accesses handed out and not yet confirmed (by token), and the
// players present (confirmed accesses, by peer id).
//
// Deadlines are read from a monotonic clock (engine unscaled time): an unconfirmed access
// lapses at the first clean-up after AccessTimeoutPeriod seconds. A token is accepted at
// most once, also when its confirmation then fails. A room is held by std::shared_ptr: an
// answer of the room's server that comes after the room was destroyed still reaches the
// requester, and the access it carries is kept nowhere (it lapses). Main loop only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/Event.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomOptions.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class RegisteredRoom : public std::enable_shared_from_this<RegisteredRoom> {
public:
    using PeerEvent = engine::Event<std::shared_ptr<IPeer>>;
    using RoomEvent = engine::Event<RegisteredRoom&>;
    // The access, or none and the error text.
    using GetAccessCallback =
        std::function<void(const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error)>;
    // True when the peer is a player of some other room (set by the module).
    using ElsewhereTest = std::function<bool(std::int32_t peerId, const RegisteredRoom& room)>;
    using Clock = std::function<double()>;

    struct RoomAccessData {
        RoomAccessPacket Access;
        std::weak_ptr<IPeer> Peer;
        double Timeout = 0;  // monotonic seconds after which it lapses
    };

    // Applies "kel.isPrivate" of the options' properties to IsPublic (see the .cpp).
    RegisteredRoom(std::int32_t roomId, std::shared_ptr<IPeer> peer, RoomOptions options, Clock clock);

    std::int32_t RoomId() const { return roomId_; }
    const std::shared_ptr<IPeer>& Peer() const { return peer_; }
    const RoomOptions& Options() const { return options_; }
    void ChangeOptions(RoomOptions options) { options_ = std::move(options); }
    // Players present: the number of confirmed accesses.
    std::size_t OnlineCount() const { return accessesInUse_.size(); }
    bool HasPlayer(std::int32_t peerId) const { return players_.contains(peerId); }
    std::size_t UnconfirmedCount() const { return unconfirmed_.size(); }

    void SetElsewhereTest(ElsewhereTest test) { elsewhere_ = std::move(test); }

    // Starts an access request for the peer; the callback may run before this returns. The
    // properties go to the room's server with the request. A peer that already holds an
    // unconfirmed access gets that one again (its deadline renewed), whatever the properties.
    void GetAccess(const std::shared_ptr<IPeer>& peer, GetAccessCallback callback);
    void GetAccess(const std::shared_ptr<IPeer>& peer, const StringDictionary& properties, GetAccessCallback callback);

    // Uses the token up; the player's peer when it is confirmed, null when it fails.
    std::shared_ptr<IPeer> ValidateAccess(const std::string& token);
    void OnPlayerLeft(std::int32_t peerId);
    // Drops the unconfirmed accesses whose deadline passed.
    void ClearTimedOutAccesses();
    // Raises Destroyed, drops the unconfirmed accesses and every subscriber.
    void Destroy();

    PeerEvent PlayerJoined;
    PeerEvent PlayerLeft;
    RoomEvent Destroyed;

private:
    std::int32_t roomId_;
    std::shared_ptr<IPeer> peer_;
    RoomOptions options_;
    Clock clock_;
    ElsewhereTest elsewhere_;
    bool destroyed_ = false;
    std::map<std::int32_t, RoomAccessPacket> accessesInUse_;
    std::set<std::int32_t> requestsInProgress_;
    std::unordered_map<std::string, RoomAccessData> unconfirmed_;
    std::map<std::int32_t, std::weak_ptr<IPeer>> players_;
};

}  // namespace zarvo
