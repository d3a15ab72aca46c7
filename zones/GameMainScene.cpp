/*
 * Picks the process's path when the main scene starts: with a scene argument it loads that scene
 * and stops there, otherwise it ties the screens to the auth client. Start subscribes to the login
 * events, the two handlers switch the three screens as a set, and OnDestroy drops the
 * subscriptions. The pointer behind Singleton is shared by the whole process and set from Start
 * on.
 */
#include "zones/GameMainScene.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/hub/ConnectionToMaster.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {
namespace {

GameMainScene*& Instance() {
    static GameMainScene* instance = nullptr;
    return instance;
}

// The screens are often inactive at start, so inactive objects count.
engine::GameObject* OrNamed(engine::GameObject* object, const char* name) {
    return object != nullptr ? object : engine::SceneManager::ActiveScene().Find(name);
}

}  // namespace

GameMainScene* GameMainScene::Singleton() { return Instance(); }

void GameMainScene::Start() {
    Instance() = this;
    authUi = OrNamed(authUi, "AuthUi");
    characterSelectionUi = OrNamed(characterSelectionUi, "CharacterSelectionUi");
    characterCreationUi = OrNamed(characterCreationUi, "CharacterCreationUi");
    if (const auto& scene = Kel::Args().LoadScene; scene && !scene->empty()) {
        std::string error;
        if (!engine::SceneManager::LoadScene(*scene, &error))
            Logs::Error("Cannot load the scene " + *scene + ": " + error);
        // Returns even when the load failed. The tokens then stay 0, which OnDestroy reads as
        // nothing to unsubscribe.
        return;
    }
    // A player's client reaches the master through the scene's connector; the master
    // and its spawner decide for themselves.
    if (!Kel::Args().StartMaster)
        if (auto* connector = ConnectionToMaster::Instance()) connector->StartConnecting();
    if (auth_ == nullptr) auth_ = &Kel::Client().Auth;
    loggedIn_ = auth_->LoggedIn.Subscribe([this] { OnLoggedIn(); });
    loggedOut_ = auth_->LoggedOut.Subscribe([this] { OnLoggedOut(); });
    // A login from before the subscription is caught up here, since its event has already passed.
    if (auth_->IsLoggedIn()) OnLoggedIn();
}

void GameMainScene::OnDestroy() {
    // Clears the pointer only if it is still this object's, so a controller that started later
    // keeps its registration.
    if (Instance() == this) Instance() = nullptr;
    if (auth_ != nullptr) {
        if (loggedIn_ != 0) auth_->LoggedIn.Unsubscribe(loggedIn_);
        if (loggedOut_ != 0) auth_->LoggedOut.Unsubscribe(loggedOut_);
    }
}

void GameMainScene::Show(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->SetActive(shown);
}

void GameMainScene::OnLoggedIn() {
    Show(authUi, false);
    Show(characterSelectionUi, true);
    Show(characterCreationUi, false);
}

void GameMainScene::OnLoggedOut() {
    Show(authUi, true);
    Show(characterSelectionUi, false);
    Show(characterCreationUi, false);
}

}  // namespace zarvo
