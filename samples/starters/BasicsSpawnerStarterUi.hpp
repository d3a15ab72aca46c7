#pragma once
// A starter panel that registers this process's spawner with the master it is connected
// to, with the typed machine address and executable; its button shows only until the
// spawner started. Without a master connection it refuses with "You must first connect
// to master" (logged and in an error dialog). The executable is what the person at this
// panel chose for their own process to run. Parts unset in the scene are found by child
// name, the spawner at the first frame. Main loop only.
#include <memory>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace zarvo {

class IClientSocket;
class SpawnerBehaviour;

class BasicsSpawnerStarterUi : public ScreenWindow {
public:
    engine::InputField* MachineIp = nullptr;
    engine::InputField* ExecutablePath = nullptr;
    engine::Button* RegisterSpawnerBtn = nullptr;
    zarvo::SpawnerBehaviour* SpawnerBehaviour = nullptr;
    // The master connection (the hub's unless set before the first frame).
    std::shared_ptr<IClientSocket> Connection;

    void OnRegisterSpawnerClick();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace zarvo
