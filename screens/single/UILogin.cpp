/*
 * Drives the login panel by polling: Update reads the manager's state, pushes it into the widgets,
 * and copies the input fields and the chosen server back into the manager. Awake finds the objects
 * the later callbacks need, and Start selects the stored server before Update first reads the
 * choice. ListServers keeps drop-down positions equal to positions in manager->serverList, so one
 * index serves both. OnDestroy stores the shown name for the next Start.
 */
#include "screens/single/UILogin.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/prefs/Prefs.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "screens/kit/ScreenServices.hpp"
#include "ui/kit/UIPopup.hpp"
#include "world/Extensions.hpp"
#include "world/Utils.hpp"
#include "zones/single/NetworkManagerMMO.hpp"

namespace zarvo {
namespace {

// Update calls this every frame with a new handler, so it relies on SetListener replacing the
// previous one; if handlers piled up, one click would run the action many times.
template <class F>
void Bind(engine::Button* button, F&& action) {
    if (button != nullptr) Extensions::SetListener(button->onClick, std::forward<F>(action));
}

void Usable(engine::Button* button, bool usable) {
    if (button != nullptr) button->interactable = usable;
}

}  // namespace

void UILogin::RegisterHooks() {
    engine::MethodRegistry::Register<UILogin>().Method("Update_Example", &UILogin::Update_Example);
}

void UILogin::Hide() { SetShown(panel, false); }

void UILogin::Awake() {
    if (manager == nullptr) manager = engine::SceneManager::FindObjectOfType<NetworkManagerMMO>(true);
    if (uiPopup == nullptr) uiPopup = engine::SceneManager::FindObjectOfType<UIPopup>(true);
}

// Callers must have checked manager and serverDropdown for null.
void UILogin::ListServers() {
    serverDropdown->options.clear();
    for (const auto& server : manager->serverList) serverDropdown->options.push_back(server.name);
}

void UILogin::Start() {
    if (manager == nullptr || serverDropdown == nullptr) return;
    ListServers();  // the drop-down keeps a value only within its options
    const engine::Prefs& prefs = ScreenServices::Prefs();
    if (!prefs.HasKey(kLastServer)) return;
    const std::string last = prefs.GetString(kLastServer);
    // Without a match the drop-down keeps its value; if two servers share the name, the later one
    // wins.
    for (std::size_t i = 0; i < manager->serverList.size(); ++i)
        if (manager->serverList[i].name == last) serverDropdown->SetValueWithoutNotify(static_cast<int>(i));
}

void UILogin::Update() {
    if (manager == nullptr) return;
    // Returning here also leaves the manager's account, password and address untouched while
    // connected.
    if (manager->IsClientConnected()) return Hide();
    SetShown(panel, true);
    const bool connecting = manager->IsConnecting();
    const bool idle = !manager->IsNetworkActive();
    if (statusText != nullptr) statusText->text = connecting ? "Connecting..." : "";
    Bind(registerButton, [this] {
        if (uiPopup != nullptr) uiPopup->Show(registerMessage);
    });
    const bool allowed = manager->IsAllowedAccountName(TextOf(accountInput));
    Usable(loginButton, allowed && idle);
    Bind(loginButton, [this] { manager->StartClient(); });
    Usable(hostButton, allowed && idle);
    Bind(hostButton, [this] { manager->StartHost(); });
    SetShown(cancelButton, connecting);
    Bind(cancelButton, [this] { manager->StopClient(); });
    Usable(dedicatedButton, idle);
    Bind(dedicatedButton, [this] { manager->StartServer(); });
    Bind(quitButton, [this] { manager->Quit(); });
    // Copied every frame, so the manager already holds the typed values when a handler bound above
    // runs.
    manager->loginAccount = TextOf(accountInput);
    manager->loginPassword = TextOf(passwordInput);
    if (serverDropdown != nullptr) {
        serverDropdown->interactable = idle;
        ListServers();
        const int chosen = serverDropdown->Value();
        serverDropdown->SetValueWithoutNotify(chosen);
        // With two servers 0 and 1 pass; with an empty list nothing does, and networkAddress keeps
        // its earlier value.
        if (chosen >= 0 && static_cast<std::size_t>(chosen) < manager->serverList.size())
            manager->networkAddress = manager->serverList[static_cast<std::size_t>(chosen)].ip;
    }
    Utils::InvokeMany(this, "Update_");
}

void UILogin::OnDestroy() {
    if (manager != nullptr && serverDropdown != nullptr) {
        const int shown = serverDropdown->Value();
        // An empty drop-down fails this test, so the name stored earlier survives.
        if (shown >= 0 && static_cast<std::size_t>(shown) < serverDropdown->options.size()) {
            ScreenServices::Prefs().SetString(kLastServer, serverDropdown->options[static_cast<std::size_t>(shown)]);
            ScreenServices::Prefs().Save();
        }
    }
    ScreenWindow::OnDestroy();
}

}  // namespace zarvo
