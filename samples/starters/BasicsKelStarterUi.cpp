/*
 * Turns the typed port into a running master host. The button is polled each frame, so it also
 * follows a master started by other means than its click.
 */
#include "samples/starters/BasicsKelStarterUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "samples/starters/StarterSteps.hpp"

namespace zarvo {

void BasicsKelStarterUi::Awake() {
    Resolve(Port, "Port");
    Resolve(StartMasterButton, "StartMasterButton");
    // Null stands for the address field, which this panel does not have.
    StarterSteps::ShowStartedMasterAddress(nullptr, Port);
}

void BasicsKelStarterUi::Start() {
    if (StartMasterButton) Listen(StartMasterButton->onClick, [this] { OnStartMasterClick(); });
}

void BasicsKelStarterUi::Update() {
    StarterSteps::ShowOnlyWhen(StartMasterButton, !MasterServerBehaviour::IsMasterRunning());
}

void BasicsKelStarterUi::OnStartMasterClick() {
    const auto port = StarterSteps::PortOf(Port);
    if (!port) return;
    // Looked up at each click, so a host added after the panel opened is still found.
    auto* master = engine::SceneManager::FindObjectOfType<MasterServerBehaviour>();
    if (!master) return Logs::Error("The scene has no master server to start");
    master->StartServer(*port);
}

}  // namespace zarvo
