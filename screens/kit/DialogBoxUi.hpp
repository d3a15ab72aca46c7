#pragma once
// The dialog window of "kel.showDialog". One record is on screen at a time; records fired
// while it shows wait in firing order, and each click runs the button's action and moves
// to the next record or closes the window, so dialogs never stack. A record that is not a
// DialogBoxData, or has no message, is never queued; one met on the queue is passed over.
// A dialog whose buttons would all be hidden shows the right button as "Close".
//
// It subscribes at creation with a subscription of its own (so a scene unload does not
// end it) and ends it when destroyed. Created shown, it hides itself unless a dialog was
// already shown on it. Main loop only.
#include <any>
#include <deque>
#include <optional>
#include <string>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "framework/loop/EventsChannel.hpp"
#include "framework/hub/DialogBoxData.hpp"

namespace engine {
class Button;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class DialogBoxUi : public engine::Component {
public:
    ~DialogBoxUi() override;

    engine::Button* Button1 = nullptr;  // left
    engine::Button* Button2 = nullptr;  // middle
    engine::Button* Button3 = nullptr;  // right
    engine::InputField* Input = nullptr;
    engine::Label* Text = nullptr;

    // Subscribes once per object.
    void SubscribeToEvents();
    bool HasSubscribedToEvents() const { return token_ != 0; }
    void OnDialogEvent(const std::any& first, const std::any& second);

    void ShowDialog(const std::optional<DialogBoxData>& data);
    void CloseDialog();
    void ResetAll();
    void OnLeftClick();
    void OnMiddleClick();
    void OnRightClick();

    bool IsShown() const;
    const std::optional<DialogBoxData>& Data() const { return data_; }
    std::size_t QueuedCount() const { return queue_.size(); }

    // Fires "kel.showDialog" with the record, or with an error record of the text.
    static void Show(DialogBoxData data);
    static void ShowError(const std::string& text);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void AfterHandlingClick();
    void Unsubscribe();
    void Bind(engine::Button* button, void (DialogBoxUi::*click)());

    std::optional<DialogBoxData> data_;
    std::deque<DialogBoxData> queue_;
    bool wasDialogShown_ = false;
    EventsChannel::Token token_ = 0;
    struct Binding {
        engine::Button* button;
        engine::Event<>::Token token;
    };
    std::vector<Binding> bindings_;
};

}  // namespace zarvo
