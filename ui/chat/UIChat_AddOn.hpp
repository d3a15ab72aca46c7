#pragma once
// The chat window over the master's chat channels (KelChatClient), in place of the
// map-server path of UIChat: what the user types goes to the master, and the lines the
// master delivers are shown. The map server's lines of the player's Chat (its notices)
// still arrive, as in UIChat.
//
// Each frame, with a local player (without one the panel hides and nothing happens):
//   - the input's limit is the player's Chat maxLength; an activation key going up
//     focuses the input; ending the edit with an activation key, or the send button,
//     sends the input (OnSendClick), which empties it and drops the focus;
//   - guild-channel upkeep, once logged in and while no join or leave awaits its answer:
//     a channel joined for another guild (or for none) is left, then the channel of the
//     player's guild (Player guildName, while in the guild) is joined. A refused join is
//     tried again after 1 s, doubling to 60 s (unscaled time), and shows its error once
//     per guild; a leave counts as done whatever the answer (an error still shows).
// Typed lines (split at every single blank, so "/w bob  hi" gives " hi"):
//   plain text    SendToDefaultChannel(character name, text): the master's default channel
//                 is "Global", the first one joined
//   /w NAME TEXT  a private message to the character NAME; fewer than 3 words shows
//                 "Invalid whisper command. Example: /w Username message"
//   /r TEXT       a private message to the sender of the last one received (NOONE_REPLAY
//                 before any, EMPTYMESSAGE without text)
//   /g TEXT       a channel message to the guild's channel (GUILDJOIN_ERROR while none is
//                 joined, EMPTYMESSAGE without text)
//   other "/..."  nothing ("/p" included)
// Every failure of the master or of the connection shows as an error line with its text.
//
// Log-in state: on LoggedIn (or at start when already logged in) "Global" is joined; the
// answer "Failed to join a channel" (already a member, as after each map change) counts
// as success and shows nothing. The log-in flag, the guild channel joined and the last
// whisper's sender belong to the client process (static), so the next map's window
// continues with them; LoggedOut clears them all.
//
// Lines go to the scene's first UIChat (this window when it is the only one), styled with
// the local player's Chat channels and escaped as Chat escapes them. Main loop only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "ui/chat/UIChat.hpp"

namespace zarvo {

class KelAuthClient;
class KelChatClient;
struct ChatMessagePacket;

class UIChat_AddOn : public UIChat {
public:
    static constexpr const char* globalChannel = "Global";
    static constexpr double kRetryFirst = 1;
    static constexpr double kRetryMost = 60;

    Chat* chatComponent = nullptr;
    UIChat* chat = nullptr;

    static inline bool isLoggedIn = false;
    static inline bool isProceedingGuildChannel = false;
    static inline std::string joinedGuildChannel;
    static inline std::string lastWhisperFrom;

    // The master's auth and chat clients (null: the hub's); tests put their own in place.
    static void UseMaster(KelAuthClient* auth, KelChatClient* chat);
    // Forgets the process's log-in, channel and retry state.
    static void ResetState();

    virtual void OnUserLeftChannel(const std::string& channel, const std::string& user);
    virtual void OnUserJoinedChannel(const std::string& channel, const std::string& user);
    virtual void OnMessageReceived(const ChatMessagePacket& packet);
    virtual void OnLoggedIn();
    virtual void PushErrorMessage(const std::string& text);
    virtual void PushPrivateConfirmation(const ChatMessagePacket& packet);
    virtual void PushPrivateMessage(const std::string& sender, const std::string& text);
    virtual void PushInfoMessage(const std::string& text);
    virtual void PushNormalMessage(const std::string& text);
    virtual void PushChannelMessage(ChatMessagePacket packet);
    virtual void HandleLocalMessage(const std::string& text);
    virtual void HandleCommand(const std::string& text);
    // An answer to a channel-list request as one line (none: the request failed).
    virtual void HandleReceivedChannelsList(const std::optional<std::vector<std::string>>& channels,
                                            const std::string& error);
    virtual void OnSendClick();

protected:
    void Start() override;
    void OnDestroy() override;
    void Refresh(Player& player) override;
    bool RunsHooks() const override { return false; }

private:
    // How a bridge line is styled from the Chat channels.
    enum class Style : std::uint8_t { Info, Local, From, To, Guild };

    static KelAuthClient& Auth();
    static KelChatClient& MasterChat();
    void OnLoggedOut();
    void KeepGuildChannel(Player& player);
    // Adds one line to `panel`; nothing without a local player or a panel.
    void Push(UIChat* panel, Style style, const std::string& name, const std::string& text, std::string replyPrefix);
    // Sends a private message and confirms it in the window.
    void Whisper(const std::string& receiver, const std::string& text);
    // A callback that shows the error text as an error line, while this window lives.
    std::function<void(bool, const std::optional<std::string>&)> ShowFailure();

    std::vector<std::pair<engine::Event<>*, std::uint64_t>> authTokens_;
    std::vector<std::uint64_t> chatTokens_;
    KelChatClient* subscribed_ = nullptr;
    // Answers that arrive after the window is gone show nothing.
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
