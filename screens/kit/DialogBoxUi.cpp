/*
 * Shows message records one at a time in a single window, with up to three buttons and an optional
 * text input. Show and ShowError fire an event, and the subscribed window receives it in
 * OnDialogEvent, which displays the record through ShowDialog or stores it in queue_ while the
 * window is active. A click handler runs the action found in data_, the current record, and then
 * AfterHandlingClick, which takes the next waiting record or closes the window.
 */
#include "screens/kit/DialogBoxUi.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/hub/Kel.hpp"

namespace zarvo {
namespace {

void SetShown(engine::Component* widget, bool shown) {
    if (widget != nullptr) widget->Owner().SetActive(shown);
}

// The button's text label among its children.
void SetLabel(engine::Button* button, const std::string& text) {
    if (button == nullptr) return;
    if (auto* label = button->Owner().GetComponentInChildren<engine::Label>(true)) label->text = text;
}

}  // namespace

void DialogBoxUi::Awake() {
    // ShowDialog sets this flag before it activates the window, so if that activation is what
    // first runs Awake, the dialog stays visible.
    if (!wasDialogShown_) Owner().SetActive(false);
    Bind(Button1, &DialogBoxUi::OnLeftClick);
    Bind(Button2, &DialogBoxUi::OnMiddleClick);
    Bind(Button3, &DialogBoxUi::OnRightClick);
    SubscribeToEvents();
}

void DialogBoxUi::Bind(engine::Button* button, void (DialogBoxUi::*click)()) {
    if (button == nullptr) return;
    // The token is kept with its button so that OnDestroy can end the subscription, whose lambda
    // captures this. A null button gets no entry.
    bindings_.push_back({button, button->onClick.Subscribe([this, click] { (this->*click)(); })});
}

// A window that never woke (created hidden, subscribed by the kit root) ends its
// subscription here.
DialogBoxUi::~DialogBoxUi() { Unsubscribe(); }

void DialogBoxUi::Unsubscribe() {
    if (token_ != 0) Kel::Events().Unsubscribe(Kel::EventNames::ShowDialogBox, token_);
    // Zero means not subscribed, so the destructor can call this again after OnDestroy without a
    // second removal.
    token_ = 0;
}

void DialogBoxUi::OnDestroy() {
    Unsubscribe();
    // The buttons are children of this window, or die with the scene.
    for (const Binding& b : bindings_)
        if (!b.button->IsDestroyed()) b.button->onClick.Unsubscribe(b.token);
    bindings_.clear();
}

void DialogBoxUi::SubscribeToEvents() {
    // KelUi may subscribe the window before Awake does; the later call ends here, so one event is
    // not handled twice.
    if (token_ != 0) return;
    token_ = Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox, [this](const std::any& first,
                                                                                 const std::any& second) {
        OnDialogEvent(first, second);
    });
}

bool DialogBoxUi::IsShown() const { return Owner().ActiveSelf(); }

void DialogBoxUi::OnDialogEvent(const std::any& first, const std::any&) {
    const auto* data = std::any_cast<DialogBoxData>(&first);
    if (data == nullptr || data->Message.empty()) return;  // never queued
    // The record lives inside the event's argument, so the queue takes a copy. The window's active
    // state, not data_, decides between showing and waiting.
    if (IsShown()) return queue_.push_back(*data);
    ShowDialog(*data);
}

void DialogBoxUi::ResetAll() {
    SetShown(Button1, false);
    SetShown(Button2, false);
    SetShown(Button3, false);
    SetShown(Input, false);
}

void DialogBoxUi::ShowDialog(const std::optional<DialogBoxData>& data) {
    wasDialogShown_ = true;
    ResetAll();
    data_ = data;
    if (!data || data->Message.empty()) return;
    Owner().SetActive(true);
    if (Text != nullptr) Text->text = data->Message;
    bool shownOther = false;
    if (!data->LeftButtonText.empty()) {
        SetShown(Button1, true);
        SetLabel(Button1, data->LeftButtonText);
        shownOther = true;
    }
    if (!data->MiddleButtonText.empty()) {
        SetShown(Button2, true);
        SetLabel(Button2, data->MiddleButtonText);
        shownOther = true;
    }
    // With only LeftButtonText set to "OK", shownOther is true and this button stays hidden. With
    // all three texts empty it appears as "Close", and its click still runs RightButtonAction if
    // the record has one.
    if (!data->RightButtonText.empty() || !shownOther) {
        SetShown(Button3, true);
        SetLabel(Button3, data->RightButtonText.empty() ? "Close" : data->RightButtonText);
    }
    if (data->ShowInput && Input != nullptr) {
        SetShown(Input, true);
        Input->SetTextWithoutNotify(data->DefaultInputText);
    }
    Owner().SetAsLastSibling();
}

void DialogBoxUi::CloseDialog() {
    data_.reset();
    Owner().SetActive(false);
}

void DialogBoxUi::OnLeftClick() {
    if (data_ && data_->LeftButtonAction) data_->LeftButtonAction();
    AfterHandlingClick();
}

void DialogBoxUi::OnMiddleClick() {
    if (data_ && data_->MiddleButtonAction) data_->MiddleButtonAction();
    AfterHandlingClick();
}

void DialogBoxUi::OnRightClick() {
    // A copy: an action may fire the next dialog, which queues behind this one.
    const std::optional<DialogBoxData> data = data_;
    if (data && data->RightButtonAction) data->RightButtonAction();
    // The input text is read after the right button's action has run, so changes that action makes
    // to the field are included.
    if (data && data->ShowInput && data->InputAction) data->InputAction(Input != nullptr ? Input->Text() : "");
    AfterHandlingClick();
}

void DialogBoxUi::AfterHandlingClick() {
    while (!queue_.empty()) {
        DialogBoxData next = std::move(queue_.front());
        queue_.pop_front();
        if (next.Message.empty()) continue;  // passed over
        return ShowDialog(next);
    }
    CloseDialog();
}

void DialogBoxUi::Show(DialogBoxData data) { Kel::Events().Fire(Kel::EventNames::ShowDialogBox, std::move(data)); }

void DialogBoxUi::ShowError(const std::string& text) { Show(DialogBoxData::CreateError(text)); }

}  // namespace zarvo
