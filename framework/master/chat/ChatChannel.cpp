/*
 * Keeps the member list in step with each user's own CurrentChannels and tells the other members
 * about joins and leaves. AddUser and RemoveUser update both lists first, then call OnJoined or
 * OnLeft, which send through Announce. Peers are held weakly, so a member whose peer is gone is
 * skipped when sending.
 */
#include "framework/master/chat/ChatChannel.hpp"

#include <algorithm>

#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

// Compares objects, not names, so another user object with an equal name is not a member.
bool ChatChannel::IsMember(const ChatUserExtension& user) const {
    return std::any_of(members_.begin(), members_.end(), [&](const auto& member) { return member.get() == &user; });
}

bool ChatChannel::IsUserAllowed(const ChatUserExtension& user) const {
    // Case counts here: "Ann" and "ann" can both be members. A user who is already in is refused
    // too, by its own name.
    return std::none_of(members_.begin(), members_.end(),
                        [&](const auto& member) { return member->Username == user.Username; });
}

bool ChatChannel::AddUser(const std::shared_ptr<ChatUserExtension>& user) {
    if (!IsUserAllowed(*user)) return false;
    members_.push_back(user);
    user->CurrentChannels.push_back(this);
    OnJoined(*user);
    return true;
}

void ChatChannel::RemoveUser(const std::shared_ptr<ChatUserExtension>& user) {
    const auto member = std::find(members_.begin(), members_.end(), user);
    if (member == members_.end()) return;
    members_.erase(member);
    auto& channels = user->CurrentChannels;
    // CurrentChannels and DefaultChannel are raw pointers; both must let go of this channel before
    // its owner may destroy it.
    channels.erase(std::remove(channels.begin(), channels.end(), this), channels.end());
    if (user->DefaultChannel == this) user->DefaultChannel = nullptr;
    OnLeft(*user);
}

void ChatChannel::OnJoined(const ChatUserExtension& user) { Announce(KelOpCodes::UserJoinedChannel, user); }

void ChatChannel::OnLeft(const ChatUserExtension& user) { Announce(KelOpCodes::UserLeftChannel, user); }

void ChatChannel::Announce(std::int16_t opCode, const ChatUserExtension& except) const {
    // Serialized once, and the same bytes go to each recipient.
    const auto body = SerializationExtensions::ToBytes(std::vector<std::string>{name_, except.Username});
    for (const auto& member : members_) {
        if (member.get() == &except) continue;
        if (auto peer = member->Peer.lock()) peer->SendMessage(opCode, body);
    }
}

void ChatChannel::BroadcastMessage(ChatMessagePacket& packet) {
    packet.Receiver = name_;
    for (const auto& member : members_)
        if (auto peer = member->Peer.lock()) peer->SendMessage(KelOpCodes::ChatMessage, packet);
}

}  // namespace zarvo
