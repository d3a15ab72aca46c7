#pragma once
// The game's chat module: channel names are not tested for forbidden words, names are not
// picked (every chat user is a logged-in account), and a channel named after a guild
// admits only that guild's members (IGuildChannels from the store registry; without one
// every channel is open, with a warning at initialisation).
#include "framework/master/chat/ChatModule.hpp"

namespace zarvo {

class GameChatModule : public ChatModule {
public:
    GameChatModule() { AllowUsernamePicking = false; }

    void Initialize(IServer& server) override;
    ChatChannel* GetOrCreateChannel(const std::string& name) override;

protected:
    void CheckJoin(const ChatUserExtension& user, const std::string& channel, std::function<void(bool)> done) override;
    bool MayCreateChannel(const std::string& name) const override { return ChannelNameAllowed(name, true); }
};

}  // namespace zarvo
