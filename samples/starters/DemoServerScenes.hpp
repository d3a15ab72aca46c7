#pragma once
// The scripts of the sample server scenes, each a start button shown only while there is
// something to start:
//   DemoMasterScene         StartMasterBtn while the scene's master does not run
//   DemoMasterSpawnerScene  StartMasterBtn likewise; StartSpawnerBtn while the master runs
//                           and the spawner has not started
//   DemoSpawnerScene        StartSpawnerButton while the spawners' master connection is up
//                           and the spawner has not started
// The master starts on its own Port. Parts unset in the scene are the scene's first
// master host and spawner (found at creation) and the buttons by child name. Main loop only.
#include <memory>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace zarvo {

class IClientSocket;
class MasterServerBehaviour;
class SpawnerBehaviour;

class DemoMasterScene : public ScreenWindow {
public:
    engine::Button* StartMasterBtn = nullptr;
    MasterServerBehaviour* MasterServer = nullptr;

    void OnStartMasterClick();

protected:
    void Awake() override;
    void Update() override;
};

class DemoMasterSpawnerScene : public ScreenWindow {
public:
    engine::Button* StartMasterBtn = nullptr;
    engine::Button* StartSpawnerBtn = nullptr;
    MasterServerBehaviour* MasterServer = nullptr;
    SpawnerBehaviour* Spawner = nullptr;

    void OnStartMasterClick();
    void OnStartSpawnerClick();

protected:
    void Awake() override;
    void Update() override;
};

class DemoSpawnerScene : public ScreenWindow {
public:
    engine::Button* StartSpawnerButton = nullptr;
    SpawnerBehaviour* Spawner = nullptr;
    // The spawners API's connection (the hub's unless set).
    std::shared_ptr<IClientSocket> Connection;

    void OnStartSpawnerClick();

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace zarvo
