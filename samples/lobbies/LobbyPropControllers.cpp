/*
 * Ties a lobby's properties to drop-downs in both directions. LobbyPropControllersUi makes a
 * control per declared property and passes a changed value to the first control with that key; a
 * control sends the player's choice to the lobby and returns to LastValue if that fails. LastValue
 * is written here only by UpdateValue, so a choice still waiting for its answer does not count as
 * confirmed. Changes made in code set the drop-down without notifying, so they send nothing back.
 */
#include "samples/lobbies/LobbyPropControllers.hpp"

#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/hub/DialogBoxData.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "samples/lobbies/LobbyUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"

namespace zarvo {

// ---- LobbyPropController ----

void LobbyPropController::ResolveParts() {
    if (!Label) Label = ScreenWindow::Named<engine::Label>(Owner(), "Label");
    if (!Dropdown) Dropdown = Owner().GetComponentInChildren<engine::Dropdown>(true);
    if (!Lobby) Lobby = Owner().GetComponentInParent<LobbyUi>();
    // ResolveParts runs from several methods; the flag keeps it to one subscription, or a single
    // choice would be sent several times.
    if (Dropdown && !bound_) {
        bound_ = true;
        // The drop-down may outlive this control; alive_ dies with the control, so an expired weak
        // pointer stops a late call before it touches this.
        Dropdown->onValueChanged.Subscribe([this, alive = std::weak_ptr<char>(alive_)](int) {
            if (!alive.expired()) OnValueChanged();
        });
    }
}

void LobbyPropController::Setup(const LobbyPropertyData& data) {
    ResolveParts();
    RawData = data;
    if (Label) Label->text = data.Label;
    if (Dropdown) {
        Dropdown->options = data.Options;
        Dropdown->SetValueWithoutNotify(0);
    }
}

// With options "A" and "B", the value "B" selects index 1; "C" matches nothing and selects 0, yet
// LastValue becomes "C".
void LobbyPropController::UpdateValue(const std::string& value) {
    ResolveParts();
    if (Dropdown && !Dropdown->options.empty()) {
        int index = 0;
        for (std::size_t i = 0; i < Dropdown->options.size(); ++i)
            if (Dropdown->options[i] == value) {
                index = static_cast<int>(i);
                break;
            }
        Dropdown->SetValueWithoutNotify(index);
    }
    LastValue = value;
}

void LobbyPropController::AllowEditing(bool allowed) {
    ResolveParts();
    if (Dropdown) Dropdown->interactable = allowed;
}

void LobbyPropController::RestoreLastValue() {
    // Back to the confirmed value; LastValue stays what it was.
    const std::string confirmed = LastValue;
    UpdateValue(confirmed);
}

void LobbyPropController::OnValueChanged() {
    // Choosing the confirmed value again needs no request.
    if (!Dropdown || Dropdown->text == LastValue) return;
    JoinedLobby* lobby = Lobby ? Lobby->Lobby() : nullptr;
    if (!lobby) return RestoreLastValue();
    auto promise = Kel::Events().FireWithPromise(KelEventNames::ShowLoading, std::string("Updating"));
    lobby->SetLobbyProperty(RawData.PropertyKey, Dropdown->text,
                            [this, promise, alive = std::weak_ptr<char>(alive_)](
                                bool successful, const std::optional<std::string>& error) {
                                // The loading notice is finished first, even when the control is
                                // gone; this is touched only after the alive check. On success
                                // LastValue stays as it is until the changed property comes
                                // through UpdateValue.
                                promise->Finish();
                                if (successful || alive.expired()) return;
                                DialogBoxUi::Show(DialogBoxData::CreateInfo(error.value_or("")));
                                Logs::Error(error.value_or(""));
                                RestoreLastValue();
                            });
}

// ---- LobbyPropControllersUi ----

void LobbyPropControllersUi::Prepare() {
    if (!Lobby) Lobby = Owner().GetComponentInParent<LobbyUi>();
    if (!PropTemplate) PropTemplate = Owner().GetComponentInChildren<LobbyPropController>(true);
    // The group defaults to the template's parent, so the template has to be found first.
    if (!PropertiesGroup && PropTemplate) PropertiesGroup = PropTemplate->Owner().Parent();
    if (!Properties && PropTemplate && PropertiesGroup)
        Properties = std::make_unique<GenericUIList<LobbyPropertyData, LobbyPropController>>(PropTemplate->Owner(),
                                                                                             *PropertiesGroup);
}

void LobbyPropControllersUi::Awake() { Prepare(); }

void LobbyPropControllersUi::Setup(const std::vector<LobbyPropertyData>& controls) {
    Prepare();
    if (!Properties) return;
    const JoinedLobby* lobby = Lobby ? Lobby->Lobby() : nullptr;
    Properties->Generate(controls, [this, lobby](const LobbyPropertyData& data, LobbyPropController& control) {
        // Set before Setup, whose ResolveParts searches the parents only while Lobby is null.
        control.Lobby = Lobby;
        control.Setup(data);
        control.AllowEditing(AllowEditing);
        // The empty iterator only gives the expression a value without a lobby; the test of lobby
        // below keeps it from being compared.
        const auto value = lobby ? lobby->Properties.find(data.PropertyKey) : StringDictionary::const_iterator{};
        control.UpdateValue(lobby && value != lobby->Properties.end() ? value->second : std::string());
    });
}

std::vector<LobbyPropController*> LobbyPropControllersUi::Shown() const {
    std::vector<LobbyPropController*> shown;
    if (!Properties) return shown;
    for (engine::GameObject* row : Properties->Rows())
        if (row->ActiveSelf())
            if (auto* control = row->GetComponentInChildren<LobbyPropController>(true)) shown.push_back(control);
    return shown;
}

void LobbyPropControllersUi::OnPropertyChange(const std::string& key, const std::string& value) {
    for (LobbyPropController* control : Shown())
        if (control->RawData.PropertyKey == key) return control->UpdateValue(value);
}

void LobbyPropControllersUi::SetAllowEditing(bool allowed) {
    // Kept as well as applied, since Setup gives the stored flag to the controls it fills later.
    AllowEditing = allowed;
    OnAllowEditingChange(allowed);
}

void LobbyPropControllersUi::OnAllowEditingChange(bool allowed) {
    for (LobbyPropController* control : Shown()) control->AllowEditing(allowed);
}

}  // namespace zarvo
