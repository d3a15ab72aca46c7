/*
 * Keeps the history of chat lines on screen and passes typed text to the local player's Chat.
 * Refresh runs once a player exists: Prepare shows the panel and binds to that player's Chat, then
 * the input and the button are wired to Submit. Lines travel the other way, from the subscription
 * made in Bind to AddMessage, which trims the history, copies the template and ends in AutoScroll.
 * The flag eatActivation links two passes: the end-edit listener sets it and the next Refresh
 * clears it.
 */
#include "ui/chat/UIChat.hpp"

#include <algorithm>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/WidgetCopy.hpp"
#include "player/Player.hpp"
#include "replication/Chat.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

std::size_t UIChat::LineCount() const {
    if (!content) return 0;
    std::size_t lines = 0;
    for (std::size_t i = 0; i < content->ChildCount(); ++i)
        if (!content->Child(i).IsDestroyed()) ++lines;
    return lines;
}

void UIChat::AddMessage(const MessageInfo& message) {
    if (!content || !textTemplate) return;
    const std::size_t lines = LineCount();
    // The clamp comes before the cast because a negative keepHistory would turn into a huge
    // unsigned limit and stop the trimming. With a limit of 1 and one line present, lines / 2 is
    // 0, so a second line still fits.
    if (lines >= static_cast<std::size_t>(std::max(0, keepHistory))) {
        std::size_t removed = 0;
        for (std::size_t i = 0; i < content->ChildCount() && removed < lines / 2; ++i) {
            engine::GameObject& line = content->Child(i);
            if (line.IsDestroyed()) continue;
            engine::Destroy(line);
            ++removed;
        }
    }
    engine::GameObject& line = engine::WidgetCopy::Copy(*textTemplate, content);
    line.SetActive(true);
    if (auto* label = line.GetComponent<engine::Label>()) {
        label->text = message.content;
        label->color = message.color;
    }
    AutoScroll();
}

void UIChat::AutoScroll() {
    if (!content) return;
    // The new line has to be placed before its bottom edge is measured below.
    if (auto* layout = content->GetComponent<engine::LayoutGroup>()) layout->Refresh();
    auto* rect = content->GetComponent<engine::RectTransform>();
    auto* view = scrollRect ? scrollRect->GetComponent<engine::RectTransform>() : nullptr;
    // The content must be a direct child of the view, since its position is worked out against the
    // view's own area.
    if (!rect || !view || content->Parent() != scrollRect) return;
    // The lines' extent: the lowest bottom edge of those that stay.
    float extent = 0;
    for (std::size_t i = 0; i < content->ChildCount(); ++i) {
        const engine::GameObject& line = content->Child(i);
        const auto* lineRect = line.GetComponent<engine::RectTransform>();
        if (!line.ActiveSelf() || line.IsDestroyed() || !lineRect) continue;
        extent = std::max(extent, lineRect->Layout({}).y + lineRect->sizeDelta.y);
    }
    // The content keeps its left inset, width and the same inset at the top and the bottom.
    const engine::RectF viewRect = view->CanvasRect();
    const engine::RectF viewArea{0, 0, viewRect.w, viewRect.h};
    const engine::RectF area = rect->Layout(viewArea);
    const float inset = std::max(0.0f, area.x);
    const float shown = std::max(0.0f, viewArea.h - 2 * inset);
    // With a view 200 high and an inset of 5, shown is 190. Lines reaching 300 put the top at 5 -
    // 110 = -105, so the bottom lands at 195. Lines reaching only 100 leave the top at 5 and the
    // height at 190.
    rect->SetTopLeft({area.x, inset - std::max(0.0f, extent - shown)}, {area.w, std::max(extent, shown)});
}

bool UIChat::ActivationDown() const {
    return std::any_of(activationKeys.begin(), activationKeys.end(),
                       [](engine::Key key) { return engine::Input::GetKeyDown(key); });
}

bool UIChat::ActivationUp() const {
    return std::any_of(activationKeys.begin(), activationKeys.end(),
                       [](engine::Key key) { return engine::Input::GetKeyUp(key); });
}

void UIChat::Bind(Chat& chat) {
    bound_ = &chat;
    // The token also dies with the window, so the listener tests it before touching `this`.
    binding_ = std::make_shared<char>(0);
    std::weak_ptr<char> alive = binding_;
    chat.Received.Subscribe([this, alive](const MessageInfo& line) {
        if (!alive.expired()) AddMessage(line);
    });
    for (const char* key : {"USE_GUILD", "USE_WHISPER"})
        AddMessage(MessageInfo("", chat.info.identifierIn, csLanguageTrans::Shared().GetTransLang(key), "",
                               chat.info.color));
}

void UIChat::Submit(Chat& chat, const std::string& text) {
    if (!messageInput) return;
    messageInput->SetTextWithoutNotify(chat.OnSubmit(text));
    UIUtils::DeselectCarefully();
}

Chat* UIChat::Prepare(Player& player) {
    SetShown(true);
    Chat* chat = player.Owner().GetComponent<Chat>();
    if (!chat) return nullptr;
    if (chat != bound_) Bind(*chat);
    if (messageInput) messageInput->characterLimit = chat->maxLength;
    return chat;
}

void UIChat::Refresh(Player& player) {
    Chat* chat = Prepare(player);
    if (!chat || !messageInput) return;
    if (ActivationDown() && !eatActivation && !messageInput->IsFocused())
        engine::EventSystem::SetSelected(messageInput);
    eatActivation = false;
    Extensions::SetListener(messageInput->onEndEdit, [this, chat](const std::string& text) {
        // An edit ended in another way only drops the focus; the typed text is not submitted.
        if (!ActivationDown()) return UIUtils::DeselectCarefully();
        eatActivation = true;
        Submit(*chat, text);
    });
    if (sendButton)
        Extensions::SetListener(sendButton->onClick, [this, chat] { Submit(*chat, messageInput->Text()); });
}

}  // namespace zarvo
