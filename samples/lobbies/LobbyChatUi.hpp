#pragma once
// The lobby window's chat pane: the lobby's chat lines in a ring of at most MaxMessages
// rows (the oldest reused, the newest last in MessagesList), "[sender]: message" with the
// sender and message escaped, error lines in ErrorColor. Return (with FocusOnEnterClick)
// or the keypad's Enter focuses the input; ending the edit with either sends the text to
// the owning window's joined lobby, and for 0.2 s after a send the Enter that sent it does
// not focus the input again. Parts unset in the scene are found by child name, the owning
// window as the nearest LobbyUi above it. Main loop only.
#include <string>

#include "engine/base/Color.hpp"
#include "engine/routines/Routine.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "samples/kit/MessageRing.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class LobbyUi;

class LobbyChatUi : public ScreenWindow {
public:
    bool FocusOnEnterClick = true;
    int MaxMessages = 20;
    engine::Color NormalColor = engine::Color::White();
    engine::Color ErrorColor = engine::Color::Red();
    engine::Label* MessageTemplate = nullptr;
    engine::GameObject* MessagesList = nullptr;
    engine::InputField* InputField = nullptr;
    LobbyUi* Lobby = nullptr;

    virtual void OnSendClick();
    virtual void OnMessageReceived(const LobbyChatPacket& message);
    virtual std::string GenerateMessageText(const LobbyChatPacket& message) const;
    virtual void WriteError(const std::string& text);
    void Clear();

    // The rows, oldest first.
    const std::deque<engine::Label*>& Rows() const { return ring_.Rows(); }

protected:
    void Awake() override;
    void Update() override;

private:
    void ResolveParts();
    engine::Label* TakeRow();
    engine::Routine ForbidFocusForAMoment();

    MessageRing ring_;
    bool allowFocusOnEnter_ = true;
    bool resolved_ = false;
};

}  // namespace zarvo
