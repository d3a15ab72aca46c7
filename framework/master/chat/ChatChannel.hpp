#pragma once
// A named chat channel and its members. The name keeps the case it was first asked for;
// members are unique by their chat name (case kept). Joins and leaves are announced to
// the other members (32038, 32039); a broadcast reaches every member, the sender
// included. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "framework/master/chat/ChatUserExtension.hpp"
#include "framework/packets/ChatMessagePacket.hpp"

namespace zarvo {

class ChatChannel {
public:
    explicit ChatChannel(std::string name) : name_(std::move(name)) {}
    virtual ~ChatChannel() = default;

    const std::string& Name() const { return name_; }
    const std::vector<std::shared_ptr<ChatUserExtension>>& Users() const { return members_; }
    bool IsMember(const ChatUserExtension& user) const;

    // False when a member of that chat name exists already; otherwise the user joins.
    bool AddUser(const std::shared_ptr<ChatUserExtension>& user);
    // A member leaves (its default channel is cleared when it was this one); the others
    // are told. Nothing for a user who is not a member.
    void RemoveUser(const std::shared_ptr<ChatUserExtension>& user);

    // Sets the packet's Receiver to the channel's name and sends it to every member.
    virtual void BroadcastMessage(ChatMessagePacket& packet);

protected:
    virtual void OnJoined(const ChatUserExtension& user);
    virtual void OnLeft(const ChatUserExtension& user);
    virtual bool IsUserAllowed(const ChatUserExtension& user) const;

private:
    // Sends [channel name, user name] under the op code to every member but `except`.
    void Announce(std::int16_t opCode, const ChatUserExtension& except) const;

    std::string name_;
    std::vector<std::shared_ptr<ChatUserExtension>> members_;
};

}  // namespace zarvo
