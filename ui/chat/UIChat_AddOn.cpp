/*
 * Carries the chat window's traffic over the master's clients. Start subscribes to the log-in and
 * chat events; typed text then runs from OnSendClick through HandleCommand or HandleLocalMessage
 * to MasterChat, while delivered packets run through OnMessageReceived to Push, which styles them
 * from the local player's Chat. Refresh rewires the input and drives the guild channel's upkeep.
 * The log-in state is static and outlives a window, so late answers face two separate tests: the
 * session number protects the shared state, and alive_ protects the window.
 */
#include "ui/chat/UIChat_AddOn.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/SceneManager.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "player/Player.hpp"
#include "player/social/Guilds.hpp"
#include "replication/Chat.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

// The master's answer to a join of a channel the user is in already.
constexpr const char* kAlreadyMember = "Failed to join a channel";

// Set by UseMaster and not owned here. The clients must outlive the windows started with them,
// because OnDestroy unsubscribes through pointers taken in Start.
KelAuthClient* usedAuth = nullptr;
KelChatClient* usedChat = nullptr;

// The guild channel's retries: the guild last tried, the wait before the next try and
// whether its refusal has been shown.
struct GuildRetry {
    std::string guild;
    double delay = 0;
    // A point in unscaled time, not a duration; 0 lets the first try go out at once.
    double next = 0;
    bool errorShown = false;
};
// One for the process, like the static log-in state, so a running wait carries over to the next
// window.
GuildRetry retry;
// Counts log-outs: an answer to a request of an earlier log-in changes nothing.
std::uint64_t session = 0;

std::string Translated(const char* key) { return csLanguageTrans::Shared().GetTransLang(key); }

// The words of a typed line, split at every single blank.
std::vector<std::string> Words(const std::string& text) {
    // Even an empty text gives one (empty) word, so the result is never empty and HandleCommand
    // may take front() without a check.
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) return words;
        start = blank + 1;
    }
}

// The words from `first` on, joined with single blanks.
std::string From(const std::vector<std::string>& words, std::size_t first) {
    // Undoes Words for the tail of a line: the empty words made by repeated blanks bring those
    // blanks back. A `first` past the end gives an empty string.
    std::string joined;
    for (std::size_t i = first; i < words.size(); ++i) joined += (i > first ? " " : "") + words[i];
    return joined;
}

std::string Format(const char* format, const std::string& user, const std::string& channel) {
    std::string text = format;
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{0}", user}, {"{1}", channel}})
        if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

bool IsGlobal(const std::string& channel) {
    // The lengths are compared first because std::equal takes its end from `channel` alone and
    // would read past globalChannel if the name were longer.
    return channel.size() == std::char_traits<char>::length(UIChat_AddOn::globalChannel) &&
           std::equal(channel.begin(), channel.end(), UIChat_AddOn::globalChannel, [](char a, char b) {
               // The casts are needed because std::tolower is undefined for negative values, which
               // a plain char can hold for non-ASCII bytes.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

// Call this before a window starts: one already started stays subscribed to its earlier clients,
// though its later requests go to the new ones.
void UIChat_AddOn::UseMaster(KelAuthClient* auth, KelChatClient* chat) {
    usedAuth = auth;
    usedChat = chat;
}

KelAuthClient& UIChat_AddOn::Auth() { return usedAuth ? *usedAuth : Kel::Client().Auth; }

KelChatClient& UIChat_AddOn::MasterChat() { return usedChat ? *usedChat : Kel::Client().Chat; }

void UIChat_AddOn::ResetState() {
    isLoggedIn = false;
    isProceedingGuildChannel = false;
    joinedGuildChannel.clear();
    lastWhisperFrom.clear();
    retry = {};
    // Requests still open now return early when answered, so none can restore a channel cleared
    // above. For the same reason isProceedingGuildChannel has to be reset here; their answers will
    // no longer do it.
    ++session;
}

// ---- Lifetime ----

void UIChat_AddOn::Start() {
    KelAuthClient& auth = Auth();
    authTokens_ = {{&auth.LoggedIn, auth.LoggedIn.Subscribe([this] { OnLoggedIn(); })},
                   {&auth.LoggedOut, auth.LoggedOut.Subscribe([this] { OnLoggedOut(); })}};
    // Remembered so that OnDestroy unsubscribes from this very client, even if UseMaster has
    // changed the choice since.
    subscribed_ = &MasterChat();
    chatTokens_ = {
        subscribed_->MessageReceived.Subscribe([this](const ChatMessagePacket& packet) { OnMessageReceived(packet); }),
        subscribed_->UserJoinedChannel.Subscribe(
            [this](const std::string& channel, const std::string& user) { OnUserJoinedChannel(channel, user); }),
        subscribed_->UserLeftChannel.Subscribe(
            [this](const std::string& channel, const std::string& user) { OnUserLeftChannel(channel, user); }),
    };
    chat = engine::SceneManager::FindObjectOfType<UIChat>(true);
    // A log-in that came before the subscription is not seen by the listener above, so it is
    // handled here.
    if (auth.IsLoggedIn()) OnLoggedIn();
}

void UIChat_AddOn::OnDestroy() {
    for (auto& [event, token] : authTokens_) event->Unsubscribe(token);
    authTokens_.clear();
    // The tokens are matched to their events by position, so this order must follow the one in
    // Start. The size test covers a window destroyed before it started.
    if (subscribed_ && chatTokens_.size() == 3) {
        subscribed_->MessageReceived.Unsubscribe(chatTokens_[0]);
        subscribed_->UserJoinedChannel.Unsubscribe(chatTokens_[1]);
        subscribed_->UserLeftChannel.Unsubscribe(chatTokens_[2]);
    }
    chatTokens_.clear();
    subscribed_ = nullptr;
    // Ends the alive test of answers still on their way. The event listeners capture `this`
    // without such a test and rely on the unsubscribing above.
    alive_.reset();
    UIChat::OnDestroy();
}

std::function<void(bool, const std::optional<std::string>&)> UIChat_AddOn::ShowFailure() {
    return [this, alive = std::weak_ptr<char>(alive_)](bool ok, const std::optional<std::string>& error) {
        if (!ok && !alive.expired()) PushErrorMessage(error.value_or(""));
    };
}

void UIChat_AddOn::OnLoggedIn() {
    isLoggedIn = true;
    // Requested as soon as the log-in is known, ahead of the guild channel, which waits for a
    // Refresh. That order matters because plain text goes to the default channel.
    MasterChat().JoinChannel(globalChannel, [this, alive = std::weak_ptr<char>(alive_)](
                                                bool ok, const std::optional<std::string>& error) {
        // Already a member: the join of an earlier window of this log-in.
        if (ok || error == kAlreadyMember || alive.expired()) return;
        PushErrorMessage(error.value_or(""));
    });
}

void UIChat_AddOn::OnLoggedOut() { ResetState(); }

// ---- Each frame ----

void UIChat_AddOn::Refresh(Player& player) {
    // Prepare is called instead of UIChat::Refresh, whose listeners would hand the text to the
    // player's Chat.
    chatComponent = Prepare(player);
    if (messageInput) {
        if (ActivationUp() && !messageInput->IsFocused()) engine::EventSystem::SetSelected(messageInput);
        Extensions::SetListener(messageInput->onEndEdit, [this](const std::string&) {
            if (ActivationDown()) OnSendClick();
            UIUtils::DeselectCarefully();
        });
    }
    if (sendButton)
        Extensions::SetListener(sendButton->onClick, [this] {
            OnSendClick();
            UIUtils::DeselectCarefully();
        });
    KeepGuildChannel(player);
}

void UIChat_AddOn::KeepGuildChannel(Player& player) {
    // One request at a time. A change from guild A to B takes several passes: one leaves A, its
    // answer clears joinedGuildChannel, and a later pass asks for B.
    if (!isLoggedIn || isProceedingGuildChannel) return;
    // An empty name stands for no guild. Since joinedGuildChannel is also empty when nothing is
    // joined, the comparison below ends the upkeep for a player without a guild, and the join
    // further down never gets an empty name.
    const std::string wanted = Guilds::InGuild(player) ? player.guildName() : std::string();
    if (joinedGuildChannel == wanted) return;
    // The two captures guard different things. An answer that arrives after the window is gone
    // still updates the static state if the log-in is the same; only its error line is dropped.
    const std::uint64_t asked = session;
    const std::weak_ptr<char> alive = alive_;
    if (!joinedGuildChannel.empty()) {
        isProceedingGuildChannel = true;
        // Left whatever the answer: a refusal means the master holds no such membership.
        const std::string leaving = joinedGuildChannel;
        MasterChat().LeaveChannel(leaving, [this, alive, asked, leaving](bool ok,
                                                                        const std::optional<std::string>& error) {
            if (asked != session) return;
            isProceedingGuildChannel = false;
            if (joinedGuildChannel == leaving) joinedGuildChannel.clear();
            if (!ok && !alive.expired()) PushErrorMessage(error.value_or(""));
        });
        return;
    }
    // A different guild starts afresh, with no wait and its error not yet shown.
    if (retry.guild != wanted) retry = {wanted};
    if (engine::Time::UnscaledTime() < retry.next) return;
    // Set before the request, so that an answer delivered during the call can clear it; set
    // afterwards, it would stay on and block the upkeep.
    isProceedingGuildChannel = true;
    MasterChat().JoinChannel(wanted, [this, alive, asked, wanted](bool ok, const std::optional<std::string>& error) {
        if (asked != session) return;
        isProceedingGuildChannel = false;
        if (ok || error == kAlreadyMember) {
            joinedGuildChannel = wanted;
            retry = {};
            return;
        }
        if (retry.guild != wanted) return;
        // Successive refusals wait 1, 2, 4, 8, 16 and 32 seconds, then 60 instead of 64. The wait
        // counts from the refusal, not from the request.
        retry.delay = retry.delay <= 0 ? kRetryFirst : std::min(retry.delay * 2, kRetryMost);
        retry.next = engine::Time::UnscaledTime() + retry.delay;
        // errorShown is set only when a window is there to show the line, so a refusal that found
        // none leaves the message for the next one.
        if (retry.errorShown || alive.expired()) return;
        retry.errorShown = true;
        PushErrorMessage(error.value_or(""));
    });
}

// ---- Sending ----

void UIChat_AddOn::OnSendClick() {
    if (!messageInput || messageInput->Text().empty()) return;
    const std::string text = messageInput->Text();
    if (text.front() == '/')
        HandleCommand(text);
    else
        HandleLocalMessage(text);
    // The input is emptied whatever became of the text, so a mistyped command or a failed send is
    // not kept for another try.
    messageInput->SetTextWithoutNotify("");
    if (engine::EventSystem::Selected() == messageInput) engine::EventSystem::SetSelected(nullptr);
}

void UIChat_AddOn::HandleLocalMessage(const std::string& text) {
    const Player* player = ClientUtils::ClientLocalPlayer();
    MasterChat().SendToDefaultChannel(player ? player->Owner().Name() : std::string(), text, ShowFailure());
}

void UIChat_AddOn::Whisper(const std::string& receiver, const std::string& text) {
    // The lambda keeps its own copy of the packet, because the confirmation needs the receiver and
    // text once the answer comes. A refused whisper therefore never appears as sent.
    const auto packet = ChatMessagePacket::Of(ChatMessagePacket::PrivateMessage, receiver, "", text);
    MasterChat().SendMessage(packet, [this, alive = std::weak_ptr<char>(alive_), packet](
                                         bool ok, const std::optional<std::string>& error) {
        if (alive.expired()) return;
        if (ok) return PushPrivateConfirmation(packet);
        PushErrorMessage(error.value_or(""));
    });
}

void UIChat_AddOn::HandleCommand(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    const std::string& command = words.front();
    if (command == "/w") {
        // "/w bob hi there" splits into four words: bob is the receiver and From(words, 2) gives
        // "hi there". "/w bob" has only two and is turned down.
        if (words.size() < 3) return PushErrorMessage("Invalid whisper command. Example: /w Username message");
        return Whisper(words[1], From(words, 2));
    }
    if (command == "/r") {
        if (lastWhisperFrom.empty()) return PushErrorMessage(Translated("NOONE_REPLAY"));
        if (words.size() < 2) return PushErrorMessage(Translated("EMPTYMESSAGE"));
        return Whisper(lastWhisperFrom, From(words, 1));
    }
    if (command == "/g") {
        // The name is filled in only once the master has accepted the join, so /g also shows this
        // error while a join is pending or waiting for a retry.
        if (joinedGuildChannel.empty()) return PushErrorMessage(Translated("GUILDJOIN_ERROR"));
        if (words.size() < 2) return PushErrorMessage(Translated("EMPTYMESSAGE"));
        // The master's broadcast brings the line back.
        MasterChat().SendMessage(
            ChatMessagePacket::Of(ChatMessagePacket::ChannelMessage, joinedGuildChannel, "", From(words, 1)),
            ShowFailure());
    }
}

// ---- Receiving ----

void UIChat_AddOn::OnMessageReceived(const ChatMessagePacket& packet) {
    if (packet.Type == ChatMessagePacket::PrivateMessage) {
        // Stored before the line is shown, so /r can answer a whisper even when Push drops its
        // line for want of a player.
        lastWhisperFrom = packet.Sender;
        PushPrivateMessage(packet.Sender, packet.Message);
    } else if (packet.Type == ChatMessagePacket::ChannelMessage) {
        PushChannelMessage(packet);
    }
}

void UIChat_AddOn::OnUserJoinedChannel(const std::string& channel, const std::string& user) {
    PushInfoMessage(Format("Player '{0}' joined '{1}'", user, channel));
}

void UIChat_AddOn::OnUserLeftChannel(const std::string& channel, const std::string& user) {
    PushInfoMessage(Format("Player '{0}' left '{1}'", user, channel));
}

void UIChat_AddOn::HandleReceivedChannelsList(const std::optional<std::vector<std::string>>& channels,
                                              const std::string&) {
    // A failed request and an empty list give different lines. The channels Global and Red would
    // end the line with 'Global', 'Red'.
    if (!channels) return PushErrorMessage("Channels list request failed");
    if (channels->empty()) return PushInfoMessage("You didn't join any channels");
    std::string line = "You're in these channels: ";
    for (std::size_t i = 0; i < channels->size(); ++i) line += (i > 0 ? ", '" : "'") + (*channels)[i] + "'";
    PushInfoMessage(line);
}

// ---- Lines ----

void UIChat_AddOn::Push(UIChat* panel, Style style, const std::string& name, const std::string& text,
                        std::string replyPrefix) {
    const Player* player = ClientUtils::ClientLocalPlayer();
    const Chat* channels = player ? player->Owner().GetComponent<Chat>() : nullptr;
    // The styles come from the player's Chat, so a line that arrives without one is dropped, not
    // kept for later.
    if (!panel || !channels) return;
    // The explicit return type keeps references to the Chat's own strings and colours; they are
    // used at once, while that Chat still exists.
    const auto [identifier, colour] = [&]() -> std::pair<const std::string&, const engine::Color&> {
        switch (style) {
            case Style::Local:
                return {channels->local.identifierIn, channels->local.color};
            case Style::From:
                return {channels->whisper.identifierIn, channels->whisper.color};
            case Style::To:
                return {channels->whisper.identifierOut, channels->whisper.color};
            case Style::Guild:
                return {channels->guild.identifierIn, channels->guild.color};
            case Style::Info:
                break;
        }
        return {channels->info.identifierIn, channels->info.color};
    }();
    panel->AddMessage(MessageInfo(name, identifier, text, std::move(replyPrefix), colour));
}

void UIChat_AddOn::PushErrorMessage(const std::string& text) {
    // Looks the window up again instead of relying on the pointer from Start, and leaves the
    // result in `chat` for the other Push methods.
    chat = engine::SceneManager::FindObjectOfType<UIChat>(true);
    Push(chat, Style::Info, "", text, "");
}

void UIChat_AddOn::PushInfoMessage(const std::string& text) { Push(chat, Style::Info, "", text, ""); }

void UIChat_AddOn::PushNormalMessage(const std::string& text) { Push(chat, Style::Local, "", text, ""); }

void UIChat_AddOn::PushPrivateMessage(const std::string& sender, const std::string& text) {
    // The blank at the end of the prefix matters: "/w bob " followed by "hi" parses in
    // HandleCommand as a whisper to bob.
    Push(chat, Style::From, sender, text, "/w " + sender + " ");
}

void UIChat_AddOn::PushPrivateConfirmation(const ChatMessagePacket& packet) {
    // Here the other party is the receiver, so both the name shown and the reply prefix come from
    // that field.
    Push(chat, Style::To, packet.Receiver, packet.Message, "/w " + packet.Receiver + " ");
}

void UIChat_AddOn::PushChannelMessage(ChatMessagePacket packet) {
    // The packet is taken by value, so clearing the receiver does not touch the caller's. Global
    // and an empty receiver both end up in the local style without a prefix; any other channel
    // counts as the guild's, and its prefix whispers to the sender, not to the guild.
    if (IsGlobal(packet.Receiver)) packet.Receiver.clear();
    if (packet.Receiver.empty()) return Push(chat, Style::Local, packet.Sender, packet.Message, "");
    Push(chat, Style::Guild, packet.Sender, packet.Message, "/w " + packet.Sender + " ");
}

}  // namespace zarvo
