#pragma once
// The main scene's controller, which decides what a process does there: a spawned map
// server (-kelLoadScene X) loads X at its first frame and does nothing else; a client shows
// the account screens until the auth client reports LoggedIn, then the character screens,
// and LoggedOut brings the account screens back. A client that comes back from a map still
// logged in sees the character selection at once. A client (a process that is not the
// master) starts the scene's master connector at its first frame. The master opens no game port of its own
// (its character loads fall back to GameConfig's start position), so nothing here starts
// one. Main loop only.
#include <string>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"

namespace zarvo {

class KelAuthClient;

class GameMainScene : public engine::Component {
public:
    // The screens' objects; each is the scene object of that name when left unset.
    engine::GameObject* authUi = nullptr;
    engine::GameObject* characterSelectionUi = nullptr;
    engine::GameObject* characterCreationUi = nullptr;

    static GameMainScene* Singleton();

    // The auth client in use (tests; by default the hub's).
    void UseAuthClient(KelAuthClient* auth) { auth_ = auth; }

    void OnLoggedIn();
    virtual void OnLoggedOut();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    static void Show(engine::GameObject* object, bool shown);

    KelAuthClient* auth_ = nullptr;
    engine::Event<>::Token loggedIn_ = 0;
    engine::Event<>::Token loggedOut_ = 0;
};

}  // namespace zarvo
