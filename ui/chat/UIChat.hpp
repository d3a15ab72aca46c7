#pragma once
// The chat window: an input field, a send button and the history of lines. Shown exactly
// while there is a local player. Each frame, with a player:
//   - the input's character limit is the player's Chat maxLength;
//   - an activation key going down focuses the input, unless the same press submitted a
//     line (eatActivation);
//   - ending the edit with an activation key, or the send button, hands the text to the
//     player's Chat::OnSubmit and leaves the reply prefix it returns in the input;
//   - the window binds to the player's Chat once (again for a new player object): the
//     lines Chat delivers are added with AddMessage, and the two notices USE_GUILD and
//     USE_WHISPER (translated) come first.
// AddMessage copies `textTemplate` under `content` with the line's text and colour; when
// `content` holds keepHistory lines or more, the oldest half (n / 2) goes first (destroyed
// at the end of the frame), so 100 lines and one more leave 51. Then AutoScroll lays the
// lines out at once and moves `content` inside `scrollRect` (the clipped view) so that the
// newest line sits at the view's bottom; while the lines fit, they start at the top.
// Main loop only.
#include <memory>
#include <vector>

#include "engine/input/Input.hpp"
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace zarvo {

class Chat;
struct MessageInfo;

class UIChat : public UIPanel {
public:
    engine::InputField* messageInput = nullptr;
    engine::Button* sendButton = nullptr;
    engine::GameObject* content = nullptr;
    engine::GameObject* scrollRect = nullptr;
    engine::GameObject* textTemplate = nullptr;  // a label object, kept hidden
    std::vector<engine::Key> activationKeys{engine::Key::Return};
    int keepHistory = 100;
    bool eatActivation = false;

    void AddMessage(const MessageInfo& message);
    // Lays the lines out now and scrolls the history to its bottom.
    void AutoScroll();
    // The lines under `content`, those about to be destroyed left out.
    std::size_t LineCount() const;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
    bool RefreshesWhileHidden() const override { return true; }

    // Shows the panel, binds to the player's chat and sets the input's limit; the chat, or
    // null when the player has none.
    Chat* Prepare(Player& player);
    bool ActivationDown() const;
    bool ActivationUp() const;

private:
    void Bind(Chat& chat);
    // Submits the text through the chat and leaves the reply prefix in the input.
    void Submit(Chat& chat, const std::string& text);

    Chat* bound_ = nullptr;
    // Dropped on each new binding, so an older chat's lines stop arriving.
    std::shared_ptr<char> binding_;
};

}  // namespace zarvo
