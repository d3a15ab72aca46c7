#pragma once
// The framework's sample chat window on the master's chat channels. After log-in it joins
// AutoJoinChannels; it shows channel, private and system lines in at most MaxMessages
// rows (the oldest row is reused for each new line once the window is full, the newest
// at the bottom); what the user types goes to the default channel under the nickname
// "nick", or, when it begins with "/", is a slash command (split at every blank, so two
// blanks make an empty word):
//   /w user text   private message        /c, /ch, /csay           the joined channels
//   /r text        reply to the last      /c channel text          channel message
//                  private sender         /join, /leave, /setLocal channel membership
// Sender, receiver and message texts are escaped before they go into a line, so nobody
// can put markup into another user's window. Size buttons step the window's height
// through AvailableSizes; the background can be made see-through; the visibility is
// stored under VisibilityPrefKey (1 when missing). Parts unset in the scene are found by
// child name at creation. It talks only to the chat and auth clients (the hub's unless
// set with UseClients). Main loop only.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Color.hpp"
#include "engine/base/Event.hpp"
#include "samples/kit/MessageRing.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Image;
class InputField;
class Label;
class LayoutGroup;
class RectTransform;
}  // namespace engine

namespace zarvo {

class ChatMessagePacket;
class KelAuthClient;
class KelChatClient;

class ChatUi : public ScreenWindow {
public:
    ChatUi();

    // ---- Settings ----
    bool FocusOnEnterClick = true;
    int MaxMessages = 20;
    std::vector<std::string> AutoJoinChannels{"Global"};
    std::string ChannelJoinedMessage = "You have joined a channel '{0}'";
    std::string VisibilityPrefKey = "qz.chat.isVisible";
    std::vector<float> AvailableSizes{150, 200, 250, 300};
    // Channels whose lower-cased name holds one of these show as local lines.
    std::vector<std::string> ChannelMasks{"Game-"};
    engine::Color NormalColor = engine::Color::White();
    engine::Color InfoColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color ErrorColor = engine::Color::Red();
    engine::Color ChannelColor{0, 1, 0, 1};
    engine::Color LocalColor = engine::Color::White();
    engine::Color PrivateColor{1, 0, 1, 1};

    // ---- Parts ----
    engine::Image* MessagesBg = nullptr;
    engine::Label* RowTemplate = nullptr;
    engine::GameObject* Messages = nullptr;
    engine::LayoutGroup* MessagesList = nullptr;
    engine::GameObject* InputRow = nullptr;
    engine::GameObject* ChatControls = nullptr;
    engine::InputField* InputField = nullptr;
    engine::Button* SendButton = nullptr;
    engine::Button* SizeIncreaseButton = nullptr;
    engine::Button* SizeDecreaseButton = nullptr;
    engine::Button* ToggleBgButton = nullptr;
    engine::Button* ToggleChatButton = nullptr;

    // The sender of the last private message received.
    std::string LastWhisperFrom;
    // Raised when the input field gains (true) or loses (false) the focus.
    engine::Event<bool> OnInputFocusChange;

    // The clients to talk to, before the first frame (tests; the hub's by default).
    void UseClients(KelChatClient& chat, KelAuthClient& auth);

    // The rows shown, oldest first.
    const std::deque<engine::Label*>& Rows() const { return ring_.Rows(); }
    // The window's height.
    float Height() const;

    virtual void OnUserLeftChannel(const std::string& channel, const std::string& user);
    virtual void OnUserJoinedChannel(const std::string& channel, const std::string& user);
    virtual void OnMessageReceived(const ChatMessagePacket& message);
    virtual void OnLoggedIn();
    virtual void PushErrorMessage(const std::string& text);
    virtual void PushPrivateConfirmation(const ChatMessagePacket& message);
    virtual void PushPrivateMessage(const std::string& sender, const std::string& text);
    virtual void PushInfoMessage(const std::string& text);
    virtual void PushNormalMessage(const std::string& text);
    virtual void PushChannelMessage(const ChatMessagePacket& message);
    virtual void OnSizeIncreaseClick();
    virtual void OnSizeDecreaseClick();
    virtual void OnToggleBgClick();
    virtual void OnToggleChat();
    virtual void HandleLocalMessage(const std::string& text);
    virtual void HandleCommand(const std::string& text);
    virtual void HandleReceivedChannelsList(const std::vector<std::string>* channels, const std::string& error);
    virtual void OnSendClick();

    // "<color=#RRGGBBAA>name</color>" with the colour's bytes in upper-case hexadecimal.
    static std::string ColoredName(const std::string& name, engine::Color color);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // A row for a new line: a new copy of the template while fewer than MaxMessages exist,
    // else the oldest; placed last under the list with the colour.
    engine::Label& TakeRow(engine::Color color);
    void Push(const std::string& text, engine::Color color);
    // The list is as tall as its rows, so a list anchored at the bottom of the messages
    // area grows upward and keeps the newest line in sight.
    void FitListToRows();
    void SetShownParts(bool shown);
    void SetHeight(float height);
    engine::Routine ForbidFocusForAMoment();
    // A callback that adds the error text as an error line on failure.
    std::function<void(bool, const std::optional<std::string>&)> ErrorLineOnFailure(
        std::function<void()> onSuccess = {});

    KelChatClient* chat_ = nullptr;
    KelAuthClient* auth_ = nullptr;
    engine::RectTransform* chatRect_ = nullptr;
    engine::Color bgColor_;
    MessageRing ring_;
    bool allowFocusOnEnter_ = true;
    bool wasFocused_ = false;
};

}  // namespace zarvo
