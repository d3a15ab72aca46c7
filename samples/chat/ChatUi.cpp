/*
 * Runs a chat window that shows messages as coloured rows and turns typed text into chat messages
 * or slash commands. Awake finds parts and clients and restores the saved visibility; Start then
 * subscribes to those clients. Incoming events and request results end in Push, which takes a row
 * from ring_, sets its text and resizes the list. Typed text goes through OnSendClick to
 * HandleCommand or HandleLocalMessage. Outside text must pass through Plain before it becomes part
 * of a line.
 */
#include "samples/chat/ChatUi.hpp"

#include <algorithm>
#include <cctype>

#include "engine/input/Input.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelChatClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "replication/Chat.hpp"
#include "samples/kit/MessageRing.hpp"
#include "samples/kit/TextFormat.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

// Works byte by byte. Without the cast to unsigned char, a negative char would be undefined
// behaviour in std::tolower.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Outside text (names, messages, errors) as it may go into a line: no markup.
std::string Plain(const std::string& text) { return Chat::EscapeMarkup(text); }

// Splits at each single blank and keeps empty words, so JoinFrom restores a message with its
// spacing: two blanks between hi and there give hi, an empty word and there. Even empty text
// yields one word, which lets HandleCommand read words[0] unchecked.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t blank = text.find(' ', start);
        words.push_back(text.substr(start, blank - start));
        if (blank == std::string::npos) return words;
        start = blank + 1;
    }
}

std::string JoinFrom(const std::vector<std::string>& words, std::size_t first) {
    std::string joined;
    for (std::size_t i = first; i < words.size(); ++i) joined += (i > first ? " " : "") + words[i];
    return joined;
}

}  // namespace

ChatUi::ChatUi() = default;

// Call this before Awake, which fills in only clients that are still null; Start subscribes to
// whichever are set by then. Just the addresses are kept, so both clients must outlive this
// component.
void ChatUi::UseClients(KelChatClient& chat, KelAuthClient& auth) {
    chat_ = &chat;
    auth_ = &auth;
}

std::string ChatUi::ColoredName(const std::string& name, engine::Color color) { return ColorMarkup(name, color); }

// ---- Creation ----

void ChatUi::Awake() {
    if (!chat_) chat_ = &Kel::Client().Chat;
    if (!auth_) auth_ = &ScreenServices::Auth();
    Resolve(MessagesBg, "MessagesBg");
    Resolve(RowTemplate, "MessageRow");
    Resolve(MessagesList, "MessagesList");
    Resolve(InputField, "InputField");
    Resolve(SendButton, "SendButton");
    Resolve(SizeIncreaseButton, "SizeIncreaseButton");
    Resolve(SizeDecreaseButton, "SizeDecreaseButton");
    Resolve(ToggleBgButton, "ToggleBgButton");
    Resolve(ToggleChatButton, "ToggleChatButton");
    if (!Messages) Messages = FindNamed(Owner(), "Messages");
    if (!InputRow) InputRow = FindNamed(Owner(), "InputRow");
    if (!ChatControls) ChatControls = FindNamed(Owner(), "ChatControls");

    chatRect_ = Owner().GetComponent<engine::RectTransform>();
    // Keeps the scene's colour for OnToggleBgClick to return to.
    if (MessagesBg) bgColor_ = MessagesBg->color;
    // PushChannelMessage searches a lowered channel name, so a mask left with a capital would
    // never match.
    for (std::string& mask : ChannelMasks) mask = Lower(mask);
    // Inactive, the template isn't shown as a line, and FitListToRows leaves it out of the height.
    if (RowTemplate) RowTemplate->Owner().SetActive(false);

    if (InputField) {
        // Editing can also end by losing focus; the key check keeps that from sending a
        // half-written message.
        Listen(InputField->onEndEdit, [this](const std::string&) {
            if (engine::Input::GetKeyDown(engine::Key::Return)) OnSendClick();
        });
    }
    const std::pair<engine::Button*, void (ChatUi::*)()> bindings[] = {
        {SendButton, &ChatUi::OnSendClick},
        {SizeIncreaseButton, &ChatUi::OnSizeIncreaseClick},
        {SizeDecreaseButton, &ChatUi::OnSizeDecreaseClick},
        {ToggleBgButton, &ChatUi::OnToggleBgClick},
        {ToggleChatButton, &ChatUi::OnToggleChat},
    };
    for (const auto& [button, handler] : bindings)
        if (button) Listen(button->onClick, [this, handler = handler] { (this->*handler)(); });

    // A missing preference counts as 1, so the chat is shown until OnToggleChat has stored a 0.
    SetShownParts(ScreenServices::Prefs().GetInt(VisibilityPrefKey, 1) > 0);
}

void ChatUi::Start() {
    Listen(auth_->LoggedIn, [this] { OnLoggedIn(); });
    Listen(chat_->MessageReceived, [this](const ChatMessagePacket& message) { OnMessageReceived(message); });
    Listen(chat_->UserJoinedChannel,
           [this](const std::string& channel, const std::string& user) { OnUserJoinedChannel(channel, user); });
    Listen(chat_->UserLeftChannel,
           [this](const std::string& channel, const std::string& user) { OnUserLeftChannel(channel, user); });
    // Login may have happened before the subscription above, so the automatic joins are started
    // here in that case.
    if (auth_->IsLoggedIn()) OnLoggedIn();
}

// ---- Events ----

void ChatUi::OnUserLeftChannel(const std::string& channel, const std::string& user) {
    Push(FormatText("Player '{0}' left '{1}'", {Plain(user), Plain(channel)}), InfoColor);
}

void ChatUi::OnUserJoinedChannel(const std::string& channel, const std::string& user) {
    Push(FormatText("Player '{0}' joined '{1}'", {Plain(user), Plain(channel)}), InfoColor);
}

void ChatUi::OnMessageReceived(const ChatMessagePacket& message) {
    if (message.Type == ChatMessagePacket::PrivateMessage) {
        // Kept unescaped, since /r sends it back as a receiver name; only the displayed line is
        // escaped.
        LastWhisperFrom = message.Sender;
        PushPrivateMessage(message.Sender, message.Message);
    } else if (message.Type == ChatMessagePacket::ChannelMessage) {
        PushChannelMessage(message);
    }
}

// Requests the channels of AutoJoinChannels at each login. A failed join adds no line here, unlike
// /join, which pushes an error.
void ChatUi::OnLoggedIn() {
    for (const std::string& channel : AutoJoinChannels) {
        chat_->JoinChannel(channel, Guarded([this, channel](bool successful, const std::optional<std::string>&) {
                               if (successful) PushInfoMessage(FormatText(ChannelJoinedMessage, {Plain(channel)}));
                           }));
    }
}

// ---- Lines ----

void ChatUi::PushErrorMessage(const std::string& text) {
    // Escapes the text itself, so callers pass raw error text; escaping it beforehand would do it
    // twice.
    Push(FormatText("[Error]: {0}", {Plain(text)}), ErrorColor);
}

void ChatUi::PushPrivateConfirmation(const ChatMessagePacket& message) {
    Push(FormatText("To [{0}]: {1}", {Plain(message.Receiver), Plain(message.Message)}), PrivateColor);
}

void ChatUi::PushPrivateMessage(const std::string& sender, const std::string& text) {
    Push(FormatText("[{0}] whispers: {1}", {Plain(sender), Plain(text)}), PrivateColor);
}

// Pushes text as it stands, markup included, so callers must put outside parts such as channel
// names through Plain first.
void ChatUi::PushInfoMessage(const std::string& text) { Push(text, InfoColor); }

void ChatUi::PushNormalMessage(const std::string& text) { Push(text, NormalColor); }

// A channel whose lowered name contains a mask is shown as local chat, without its name. With the
// mask local, Bob's hi to MyLocal1 appears as [Bob]: hi in LocalColor; to Trade it appears as
// [Trade] [Bob]: hi, with just the channel name coloured.
void ChatUi::PushChannelMessage(const ChatMessagePacket& message) {
    std::string receiver = message.Receiver;
    const std::string lower = Lower(receiver);
    if (std::any_of(ChannelMasks.begin(), ChannelMasks.end(),
                    [&](const std::string& mask) { return lower.find(mask) != std::string::npos; }))
        receiver.clear();
    if (receiver.empty()) {
        Push(FormatText("[{0}]: {1}", {Plain(message.Sender), Plain(message.Message)}), LocalColor);
    } else {
        Push(FormatText("[{0}] [{1}]: {2}",
                    {ColoredName(Plain(receiver), ChannelColor), Plain(message.Sender), Plain(message.Message)}),
             NormalColor);
    }
}

// Dereferences RowTemplate, so callers must check the pointer first, as Push does.
engine::Label& ChatUi::TakeRow(engine::Color color) {
    return ring_.Take(*RowTemplate, MessagesList ? &MessagesList->Owner() : nullptr, MaxMessages, color);
}

void ChatUi::Push(const std::string& text, engine::Color color) {
    if (!RowTemplate) return;
    TakeRow(color).text = text;
    FitListToRows();
}

// The height is padding.y plus the active rows plus the gaps between them: padding 10, three rows
// of 20 and spacing 5 give 10 + 60 + 2 * 5 = 80. One row or none adds no gap.
void ChatUi::FitListToRows() {
    if (!MessagesList) return;
    auto* rect = MessagesList->Owner().GetComponent<engine::RectTransform>();
    if (!rect) return;
    float height = MessagesList->padding.y;
    int shown = 0;
    const engine::GameObject& list = MessagesList->Owner();
    for (std::size_t i = 0; i < list.ChildCount(); ++i) {
        const engine::GameObject& row = list.Child(i);
        if (!row.ActiveSelf()) continue;
        if (const auto* rowRect = row.GetComponent<engine::RectTransform>()) height += rowRect->sizeDelta.y;
        ++shown;
    }
    if (shown > 1) height += MessagesList->spacing * static_cast<float>(shown - 1);
    rect->sizeDelta.y = height;
    MessagesList->Refresh();
}

// ---- Sending ----

std::function<void(bool, const std::optional<std::string>&)> ChatUi::ErrorLineOnFailure(
    std::function<void()> onSuccess) {
    // Failure pushes an error line, with empty text if the request gave none; success runs
    // onSuccess if there is one.
    return Guarded([this, onSuccess = std::move(onSuccess)](bool successful, const std::optional<std::string>& error) {
        if (!successful) return PushErrorMessage(error.value_or(""));
        if (onSuccess) onSuccess();
    });
}

// Reached from the button and from Return. The field is emptied without waiting for the request's
// result, so a failed message brings an error line but isn't put back.
void ChatUi::OnSendClick() {
    const std::string text = TextOf(InputField);
    if (text.empty()) return;
    if (text.front() == '/')
        HandleCommand(text);
    else
        HandleLocalMessage(text);
    InputField->SetText("");
    if (engine::EventSystem::Selected() == InputField) engine::EventSystem::SetSelected(nullptr);
    // The Return press that sent the text could otherwise make Update select the field again at
    // once. A pause already running isn't doubled, since the first would end the second early.
    if (allowFocusOnEnter_) StartRoutine(ForbidFocusForAMoment());
}

engine::Routine ChatUi::ForbidFocusForAMoment() {
    allowFocusOnEnter_ = false;
    co_await engine::WaitSeconds{0.2};
    allowFocusOnEnter_ = true;
}

void ChatUi::HandleLocalMessage(const std::string& text) { chat_->SendToDefaultChannel("nick", text, ErrorLineOnFailure()); }

void ChatUi::HandleCommand(const std::string& text) {
    const std::vector<std::string> words = Words(text);
    const std::string& command = words[0];
    // The callback holds its own copy of packet, as the result may come after this function has
    // returned. Whispers pass confirm as true and get their To line only once the send has
    // succeeded.
    auto send = [this](std::uint8_t type, const std::string& receiver, const std::string& message, bool confirm) {
        ChatMessagePacket packet;
        packet.Type = type;
        packet.Receiver = receiver;
        packet.Message = message;
        chat_->SendMessage(packet, ErrorLineOnFailure([this, packet, confirm] {
                               if (confirm) PushPrivateConfirmation(packet);
                           }));
    };
    if (command == "/w") {
        if (words.size() < 3) return PushErrorMessage("Invalid whisper command. Example: /w Username message");
        send(ChatMessagePacket::PrivateMessage, words[1], JoinFrom(words, 2), true);
    } else if (command == "/c" || command == "/ch" || command == "/csay") {
        // The three spellings mean the same: alone they list the joined channels, with a name only
        // they give an error, with name and text they send.
        if (words.size() == 1) {
            chat_->GetMyChannels(Guarded([this](const std::vector<std::string>& channels,
                                                const std::optional<std::string>& error) {
                if (error) return HandleReceivedChannelsList(nullptr, *error);
                HandleReceivedChannelsList(&channels, "");
            }));
            return;
        }
        if (words.size() == 2)
            return PushErrorMessage("Invalid channel message command. Example: /ch ChannelName message");
        send(ChatMessagePacket::ChannelMessage, words[1], JoinFrom(words, 2), false);
    } else if (command == "/r") {
        if (LastWhisperFrom.empty()) return PushErrorMessage("There's no one to reply to");
        if (words.size() < 2) return PushErrorMessage("Can't send an empty message");
        send(ChatMessagePacket::PrivateMessage, LastWhisperFrom, JoinFrom(words, 1), true);
    } else if (command == "/join") {
        if (words.size() < 2)
            return PushErrorMessage("To join a channel, you need to provide a name: /join ChannelName");
        const std::string channel = words[1];
        chat_->JoinChannel(channel, ErrorLineOnFailure([this, channel] {
                               PushInfoMessage(FormatText(ChannelJoinedMessage, {Plain(channel)}));
                           }));
    } else if (command == "/leave") {
        if (words.size() < 2)
            return PushErrorMessage("To leave a channel, you need to provide a name: /leave ChannelName");
        const std::string channel = words[1];
        chat_->LeaveChannel(channel, ErrorLineOnFailure([this, channel] {
                                PushInfoMessage("Channel '" + Plain(channel) + "'left");
                            }));
    } else if (command == "/setLocal") {
        if (words.size() < 2)
            return PushErrorMessage(
                "To set a local channel, you need to provide a channel name: /setLocal ChannelName");
        const std::string channel = words[1];
        chat_->SetDefaultChannel(
            channel, Guarded([this, channel](bool successful, const std::optional<std::string>& error) {
                if (!successful) return PushErrorMessage("Failed to set a local channel: " + error.value_or(""));
                PushInfoMessage("Local channel set to '" + Plain(channel) + "'");
            }));
    }
}

// A null list stands for a failed request, an empty one for no joined channels.
void ChatUi::HandleReceivedChannelsList(const std::vector<std::string>* channels, const std::string&) {
    if (!channels) return PushErrorMessage("Channels list request failed");
    if (channels->empty()) return PushInfoMessage("You didn't join any channels");
    std::string list;
    for (const std::string& channel : *channels) list += (list.empty() ? "'" : ", '") + Plain(channel) + "'";
    PushInfoMessage("You're in these channels: " + list);
}

// ---- Controls ----

float ChatUi::Height() const { return chatRect_ ? chatRect_->sizeDelta.y : 0; }

void ChatUi::SetHeight(float height) {
    if (chatRect_) chatRect_->sizeDelta.y = height;
}

// Picks the smallest size above the current height, so AvailableSizes needs no order: from 150,
// the sizes 300, 100 and 200 give 200. With no larger size nothing changes. OnSizeDecreaseClick
// mirrors this and would give 100.
void ChatUi::OnSizeIncreaseClick() {
    const float height = Height();
    std::optional<float> next;
    for (float size : AvailableSizes)
        if (size > height && (!next || size < *next)) next = size;
    if (next) SetHeight(*next);
}

void ChatUi::OnSizeDecreaseClick() {
    const float height = Height();
    std::optional<float> next;
    for (float size : AvailableSizes)
        if (size < height && (!next || size > *next)) next = size;
    if (next) SetHeight(*next);
}

void ChatUi::OnToggleBgClick() {
    if (!MessagesBg) return;
    // The hidden colour's alpha of 0.01 lies below the 0.1 tested here, so the colour itself tells
    // the state and no flag is needed.
    MessagesBg->color = MessagesBg->color.a < 0.1f ? bgColor_ : engine::Color(0, 0, 0, 0.01f);
}

void ChatUi::SetShownParts(bool shown) {
    SetShown(Messages, shown);
    SetShown(InputRow, shown);
    SetShown(ChatControls, shown);
}

void ChatUi::OnToggleChat() {
    // Messages stands for all three parts; without it the result is true every time.
    const bool shown = !(Messages && Messages->ActiveSelf());
    SetShownParts(shown);
    ScreenServices::Prefs().SetInt(VisibilityPrefKey, shown ? 1 : 0);
}

// ---- Each frame ----

void ChatUi::Update() {
    if (!InputField || !InputField->Owner().ActiveInHierarchy()) return;
    const bool focused = InputField->IsFocused();
    if (focused != wasFocused_) {
        wasFocused_ = focused;
        OnInputFocusChange.Invoke(focused);
    }
    // The focus test uses the value read above, and the flag blocks this for a moment after a
    // send.
    if (allowFocusOnEnter_ && FocusOnEnterClick && !focused && engine::Input::GetKeyDown(engine::Key::Return))
        engine::EventSystem::SetSelected(InputField);
}

}  // namespace zarvo
