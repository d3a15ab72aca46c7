/*
 * Moves typed text to the joined lobby and incoming lines into label rows. A send goes from the
 * input field through OnSendClick to the lobby and adds no row itself; rows come from
 * OnMessageReceived and WriteError through TakeRow. ResolveParts does its work once, from Awake or
 * from the first call that needs a part, so a line may arrive before Awake.
 */
#include "samples/lobbies/LobbyChatUi.hpp"

#include "engine/input/Input.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "replication/Chat.hpp"
#include "samples/kit/TextFormat.hpp"
#include "samples/lobbies/LobbyUi.hpp"

namespace zarvo {
namespace {

bool EnterDown() {
    return engine::Input::GetKeyDown(engine::Key::Return) || engine::Input::GetKeyDown(engine::Key::KeypadEnter);
}

}  // namespace

void LobbyChatUi::ResolveParts() {
    if (resolved_) return;
    resolved_ = true;
    Resolve(MessageTemplate, "MessageTemplate");
    Resolve(InputField, "InputField");
    if (!MessagesList) MessagesList = FindNamed(Owner(), "MessagesList");
    if (!Lobby) Lobby = Owner().GetComponentInParent<LobbyUi>();
    if (MessageTemplate) MessageTemplate->Owner().SetActive(false);
    if (InputField)
        Listen(InputField->onEndEdit, [this](const std::string&) {
            // An edit can end without Enter, so the text is sent only when an Enter key went down
            // in this frame.
            if (EnterDown()) OnSendClick();
        });
}

void LobbyChatUi::Awake() { ResolveParts(); }

void LobbyChatUi::Update() {
    if (!InputField || !InputField->Owner().ActiveInHierarchy() || InputField->IsFocused()) return;
    const bool enter = (FocusOnEnterClick && engine::Input::GetKeyDown(engine::Key::Return)) ||
                       engine::Input::GetKeyDown(engine::Key::KeypadEnter);
    if (enter && allowFocusOnEnter_) engine::EventSystem::SetSelected(InputField);
}

void LobbyChatUi::OnSendClick() {
    ResolveParts();
    if (!InputField || InputField->Text().empty()) return;
    if (JoinedLobby* lobby = Lobby ? Lobby->Lobby() : nullptr) lobby->SendChatMessage(InputField->Text());
    // Emptied before the focus is dropped: should that end the edit once more, OnSendClick finds
    // no text and returns.
    InputField->SetText("");
    if (engine::EventSystem::Selected() == InputField) engine::EventSystem::SetSelected(nullptr);
    // Started only while focusing is allowed, so two waits do not overlap and an earlier one
    // cannot cut a later one short.
    if (allowFocusOnEnter_) StartRoutine(ForbidFocusForAMoment());
}

engine::Routine LobbyChatUi::ForbidFocusForAMoment() {
    allowFocusOnEnter_ = false;
    co_await engine::WaitSeconds{0.2};
    allowFocusOnEnter_ = true;
}

engine::Label* LobbyChatUi::TakeRow() {
    ResolveParts();
    if (!MessageTemplate) return nullptr;
    engine::Label& row = ring_.Take(*MessageTemplate, MessagesList, MaxMessages, NormalColor);
    if (auto* layout = MessagesList ? MessagesList->GetComponent<engine::LayoutGroup>() : nullptr) layout->Refresh();
    return &row;
}

void LobbyChatUi::OnMessageReceived(const LobbyChatPacket& message) {
    if (engine::Label* row = TakeRow()) row->text = GenerateMessageText(message);
}

std::string LobbyChatUi::GenerateMessageText(const LobbyChatPacket& message) const {
    // ColorMarkup fills its own {0} before it inserts this pattern at {1} and searches on behind
    // it, so the pattern's places survive for FormatText below.
    const std::string pattern = message.IsError ? ColorMarkup("[{0}]: {1}", ErrorColor) : "[{0}]: {1}";
    return FormatText(pattern, {Chat::EscapeMarkup(message.Sender), Chat::EscapeMarkup(message.Message)});
}

void LobbyChatUi::WriteError(const std::string& text) {
    if (engine::Label* row = TakeRow()) row->text = ColorMarkup("[Error] " + Chat::EscapeMarkup(text), engine::Color::Red());
}

void LobbyChatUi::Clear() { ring_.HideAll(); }

}  // namespace zarvo
