/*
 * Tracks who may enter one room and who is in it. GetAccess marks the peer in requestsInProgress_
 * while the room's server is asked; the answer puts a token with a deadline in unconfirmed_;
 * ValidateAccess trades that token for a place in players_ and accessesInUse_. OnPlayerLeft gives
 * the place back, and ClearTimedOutAccesses does so for tokens nobody used.
 */
#include "framework/master/rooms/RegisteredRoom.hpp"

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "framework/logging/Logs.hpp"
#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"

namespace zarvo {
namespace {

// Folds only the letters A to Z, so the result does not depend on the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

RegisteredRoom::RegisteredRoom(std::int32_t roomId, std::shared_ptr<IPeer> peer, RoomOptions options, Clock clock)
    : roomId_(roomId), peer_(std::move(peer)), options_(std::move(options)), clock_(std::move(clock)) {
    // The key's text says "private", yet it carries the value of IsPublic: "true" makes the
    // room public. Game servers and lobbies write it with that meaning, so it is kept.
    if (options_.Properties) {
        auto it = options_.Properties->find(KelDictKeys::IsPublic);
        // When the key is present it overrides the IsPublic of the options: "True" gives true, and
        // any other text, even "1", gives false. Without the key the option stays.
        if (it != options_.Properties->end()) options_.IsPublic = EqualsIgnoringCase(it->second, "true");
    }
}

void RegisteredRoom::GetAccess(const std::shared_ptr<IPeer>& peer, GetAccessCallback callback) {
    GetAccess(peer, StringDictionary{}, std::move(callback));
}

void RegisteredRoom::GetAccess(const std::shared_ptr<IPeer>& peer, const StringDictionary& properties,
                               GetAccessCallback callback) {
    const std::int32_t peerId = peer->Id();
    // Refusals run the callback at once, within the call. It is captured by reference, so it must
    // not be moved away until the last refusal is behind.
    auto refuse = [&](const char* text) { callback(std::nullopt, std::string(text)); };
    if (requestsInProgress_.contains(peerId)) return refuse("You've already requested an access to this room");
    if (players_.contains(peerId)) return refuse("You are already in this room");
    if (elsewhere_ && elsewhere_(peerId, *this)) return refuse("You are already in another room");
    // A peer that asks again before using its access gets the same token with a new deadline and
    // takes no second place. This stands before the capacity check, or the holder of the last
    // place would be told that the room is full.
    for (auto& [token, data] : unconfirmed_) {
        if (data.Peer.lock() != peer) continue;
        data.Timeout = clock_() + options_.AccessTimeoutPeriod;
        return callback(data.Access, std::nullopt);
    }
    // Places that are only promised count too: with MaxPlayers 4, one request, two players and one
    // unused token make 4, and the next peer is refused. A MaxPlayers of 0 means no limit; a
    // negative one becomes 0 in the comparison and refuses everyone.
    const auto taken = requestsInProgress_.size() + accessesInUse_.size() + unconfirmed_.size();
    if (options_.MaxPlayers != 0 && static_cast<std::size_t>(std::max(options_.MaxPlayers, 0)) <= taken)
        return refuse("Room is already full");

    RoomAccessProvideCheckPacket check;
    check.PeerId = peerId;
    check.RoomId = roomId_;
    if (auto user = peer->GetExtension<IUserExtension>()) check.Username = user->Username();
    check.Properties = properties;
    // Marked before the message is sent, because the answer's handler removes the mark; until then
    // it blocks a second request and holds the place.
    requestsInProgress_.insert(peerId);

    // The answer may come after the room or the peer is gone, so neither is kept alive for it. The
    // callback is called in either case.
    std::weak_ptr<RegisteredRoom> weakRoom = weak_from_this();
    std::weak_ptr<IPeer> weakPeer = peer;
    peer_->SendMessage(KelOpCodes::ProvideRoomAccessCheck, check,
                       [weakRoom, weakPeer, peerId, callback = std::move(callback)](
                           ResponseStatus status, const std::shared_ptr<IIncommingMessage>& response) {
                           auto room = weakRoom.lock();
                           // Removed before the status is looked at, so a refused peer can ask
                           // again.
                           if (room) room->requestsInProgress_.erase(peerId);
                           if (status != ResponseStatus::Success || !response) {
                               const std::string text = response && response->HasData() ? response->AsString()
                                                                                        : std::string("Unknown Error");
                               callback(std::nullopt, text);
                               return;
                           }
                           RoomAccessPacket access;
                           try {
                               response->Deserialize(access);
                           } catch (const std::exception& error) {
                               Logs::Error(std::string("A room server answered a malformed access: ") + error.what());
                               callback(std::nullopt, std::string("Unknown Error"));
                               return;
                           }
                           // A room destroyed meanwhile keeps nothing: the access can never be confirmed.
                           if (room && !room->destroyed_)
                               room->unconfirmed_[access.Token] = RoomAccessData{
                                   access, weakPeer, room->clock_() + room->options_.AccessTimeoutPeriod};
                           // Called after the token is stored, so ValidateAccess already knows it
                           // if the callback uses it straight away. The deadline counts from the
                           // answer, not from the request.
                           callback(access, std::nullopt);
                       });
}

// A token works once: it is erased before the peer is checked, so it is spent even when its peer
// is gone or disconnected and null is returned.
std::shared_ptr<IPeer> RegisteredRoom::ValidateAccess(const std::string& token) {
    auto it = unconfirmed_.find(token);
    if (it == unconfirmed_.end()) return nullptr;
    RoomAccessData data = std::move(it->second);
    unconfirmed_.erase(it);
    auto peer = data.Peer.lock();
    if (!peer || !peer->IsConnected()) return nullptr;
    // Both tables are filled before PlayerJoined, so its handlers see the player as being in the
    // room.
    accessesInUse_[peer->Id()] = data.Access;
    players_[peer->Id()] = peer;
    PlayerJoined.Invoke(peer);
    return peer;
}

// An id that is not in the room changes nothing and raises no event. The player is removed before
// PlayerLeft runs, and the event is skipped when the peer object no longer exists.
void RegisteredRoom::OnPlayerLeft(std::int32_t peerId) {
    accessesInUse_.erase(peerId);
    auto it = players_.find(peerId);
    if (it == players_.end()) return;
    auto peer = it->second.lock();
    players_.erase(it);
    if (peer) PlayerLeft.Invoke(peer);
}

// A deadline equal to now is kept: with 30 the token stays at 30 and goes at 30.1. The tokens are
// collected first because erasing inside the loop would invalidate its iterator.
void RegisteredRoom::ClearTimedOutAccesses() {
    const double now = clock_();
    std::vector<std::string> lapsed;
    for (const auto& [token, data] : unconfirmed_)
        if (data.Timeout < now) lapsed.push_back(token);
    for (const auto& token : lapsed) unconfirmed_.erase(token);
}

void RegisteredRoom::Destroy() {
    if (destroyed_) return;
    // Set before the event, so a handler that calls Destroy again returns at once. The events are
    // cleared only after the Destroyed handlers have run.
    destroyed_ = true;
    Destroyed.Invoke(*this);
    unconfirmed_.clear();
    PlayerJoined.Clear();
    PlayerLeft.Clear();
    Destroyed.Clear();
}

}  // namespace zarvo
