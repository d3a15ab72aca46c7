/*
 * Hands the typed machine address and executable to the scene's spawner and starts it. Start
 * settles the connection and the spawner, which Update and the click then use.
 */
#include "samples/starters/BasicsSpawnerStarterUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void BasicsSpawnerStarterUi::Awake() {
    Resolve(MachineIp, "MachineIp");
    Resolve(ExecutablePath, "ExecutablePath");
    Resolve(RegisterSpawnerBtn, "RegisterSpawnerBtn");
}

void BasicsSpawnerStarterUi::Start() {
    if (!Connection) Connection = ScreenServices::Connection();
    // The member hides the class of the same name here, so the type needs its namespace.
    if (!SpawnerBehaviour) SpawnerBehaviour = engine::SceneManager::FindObjectOfType<zarvo::SpawnerBehaviour>();
    if (RegisterSpawnerBtn) Listen(RegisterSpawnerBtn->onClick, [this] { OnRegisterSpawnerClick(); });
}

void BasicsSpawnerStarterUi::Update() {
    // With no spawner found the button stays shown, and a click then logs the error.
    StarterSteps::ShowOnlyWhen(RegisterSpawnerBtn, !SpawnerBehaviour || !SpawnerBehaviour->IsSpawnerStarted());
}

void BasicsSpawnerStarterUi::OnRegisterSpawnerClick() {
    if (!Connection || !Connection->IsConnected()) {
        Logs::Error("You must first connect to master");
        DialogBoxUi::ShowError("You must first connect to master");
        return;
    }
    if (!SpawnerBehaviour) return Logs::Error("The scene has no spawner to register");
    // Both defaults are set before StartSpawner; set afterwards, they could come too late for this
    // start.
    SpawnerBehaviour->DefaultExePath = TextOf(ExecutablePath);
    SpawnerBehaviour->DefaultMachineIp = TextOf(MachineIp);
    SpawnerBehaviour->StartSpawner();
}

}  // namespace zarvo
