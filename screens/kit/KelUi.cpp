/*
 * Registers the root of the window kit, finds its dialog and loading windows and subscribes them
 * to their events. Awake does this first, then Start reopens the lobby window if a joined lobby is
 * still current. When the arguments ask for no UI, Awake destroys the object before registering
 * anything.
 */
#include "screens/kit/KelUi.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/client/ILobbyListener.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/LoadingUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

KelUi*& TheInstance() {
    static KelUi* instance = nullptr;
    return instance;
}

}  // namespace

KelUi* KelUi::Instance() { return TheInstance(); }

void KelUi::Awake() {
    if (ScreenServices::Args().DestroyUi) {
        // Keeps Start from opening the lobby window if it still runs on this object after the
        // destroy request.
        destroying_ = true;
        return engine::Destroy(Owner());
    }
    TheInstance() = this;
    if (DialogBox == nullptr) DialogBox = engine::SceneManager::FindObjectOfType<DialogBoxUi>(true);
    if (Loading == nullptr) Loading = engine::SceneManager::FindObjectOfType<LoadingUi>(true);
    SubscribeToEvents();
}

void KelUi::SubscribeToEvents() {
    if (DialogBox != nullptr) DialogBox->SubscribeToEvents();
    if (Loading != nullptr) Loading->SubscribeToEvents();
}

void KelUi::Start() {
    if (!destroying_) DisplayLobbyWindowIfInLobby();
}

void KelUi::DisplayLobbyWindowIfInLobby() {
    const auto& lobby = Kel::Client().Lobbies.LastJoinedLobby;
    if (!lobby || lobby->HasLeft || LobbyUi == nullptr) return;
    if (auto* listener = LobbyUi->GetComponent<ILobbyListener>()) lobby->SetListener(listener);
    LobbyUi->SetActive(true);
}

void KelUi::OnDestroy() {
    // Clears the pointer only if it still refers to this root, so a root that registered later
    // stays reachable.
    if (TheInstance() == this) TheInstance() = nullptr;
}

void KelUiDestroyer::Awake() {
    if (ScreenServices::Args().DestroyUi) engine::Destroy(Owner());
}

}  // namespace zarvo
