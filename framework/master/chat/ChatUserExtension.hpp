#pragma once
// A chat user, attached to its peer: the name it chats under (case kept), the channels it
// is a member of in the order it joined them, and its default channel (none or one of
// them). Kept and changed by the chat module on the main loop only.
#include <memory>
#include <string>
#include <vector>

#include "framework/messages/IPeer.hpp"

namespace zarvo {

class ChatChannel;

struct ChatUserExtension {
    ChatUserExtension(std::shared_ptr<IPeer> peer, std::string username)
        : Username(std::move(username)), Peer(std::move(peer)) {}

    std::vector<ChatChannel*> CurrentChannels;
    ChatChannel* DefaultChannel = nullptr;
    std::string Username;
    std::weak_ptr<IPeer> Peer;
};

}  // namespace zarvo
