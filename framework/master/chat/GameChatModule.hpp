#pragma once
// The game's chat module. A chat user is the character a logged-in account selected to
// enter the world, under the character's name: the log-in alone makes none (its requests
// are answered "Chat cannot identify you"), SelectCharacter makes it once the selection has
// committed, and a later selection of another character replaces it (the old one leaves
// its channels, announced). So a message's Sender is always the selected character's
// name and private messages address characters; an account's user name never shows, and a
// user name equal to some character's name cannot take that character's place.
//
// Channel names are not tested for forbidden words, names are not picked, and a channel
// named after a guild admits only a character of that guild (IGuildChannels from the
// store registry, asked with the character's name; without one every channel is open,
// with a warning at initialisation). Main loop only.
#include <memory>
#include <string>

#include "framework/master/chat/ChatModule.hpp"

namespace zarvo {

class GameChatModule : public ChatModule {
public:
    GameChatModule() { AllowUsernamePicking = false; }

    void Initialize(IServer& server) override;
    ChatChannel* GetOrCreateChannel(const std::string& name) override;

    // The peer's chat user becomes the character; nothing when it is that character already.
    void SelectCharacter(const std::shared_ptr<IPeer>& peer, const std::string& character);

protected:
    void OnUserLoggedIn(const std::shared_ptr<IUserExtension>& user) override;
    void CheckJoin(const ChatUserExtension& user, const std::string& channel, std::function<void(bool)> done) override;
    bool MayCreateChannel(const std::string& name) const override { return ChannelNameAllowed(name, true); }
};

}  // namespace zarvo
