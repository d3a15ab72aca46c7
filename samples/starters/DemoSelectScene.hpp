#pragma once
// The samples' scene selector. At its first frame the command line picks the scene, the
// first rule that applies:
//   -kelLoadScene X    X
//   -kelStartMaster    MasterAndSpawnerScene
//   -kelStartSpawner   SpawnerScene
//   -kelSpawnCode      GameScene
// A rule naming the active scene (the selector's own) loads nothing. With none of them it stays for the person's choice among its four buttons, each of which
// loads its scene. Buttons unset in the scene are found by child name. Main loop only.
#include <string>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
}  // namespace engine

namespace zarvo {

class DemoSelectScene : public ScreenWindow {
public:
    std::string ClientScene;
    std::string GameScene;
    std::string MasterAndSpawnerScene;
    std::string SpawnerScene;
    engine::Button* ClientSceneButton = nullptr;
    engine::Button* GameSceneButton = nullptr;
    engine::Button* MasterAndSpawnerSceneButton = nullptr;
    engine::Button* SpawnerSceneButton = nullptr;

    // The scene the command line picks; empty when it picks none.
    std::string ChosenScene() const;

    void SelectMasterSpawnerScene();
    void SelectSpawnerScene();
    void SelectGameScene();
    void SelectClientScene();

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace zarvo
