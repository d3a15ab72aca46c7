/*
 * Picks the next scene either from the command line or from a click, and loads it through the same
 * helper. Awake wires the buttons first; Start then acts on the command line once.
 */
#include "samples/starters/DemoSelectScene.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "framework/hub/KelArgs.hpp"
#include "samples/starters/StarterSteps.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

void DemoSelectScene::Awake() {
    // Holds references to the button fields, so Resolve fills the members themselves and not
    // copies.
    const std::pair<engine::Button*&, void (DemoSelectScene::*)()> buttons[] = {
        {ClientSceneButton, &DemoSelectScene::SelectClientScene},
        {GameSceneButton, &DemoSelectScene::SelectGameScene},
        {MasterAndSpawnerSceneButton, &DemoSelectScene::SelectMasterSpawnerScene},
        {SpawnerSceneButton, &DemoSelectScene::SelectSpawnerScene},
    };
    // Must keep the order of the table above, since both are read with the same index.
    const char* names[] = {"ClientSceneButton", "GameSceneButton", "MasterAndSpawnerSceneButton",
                           "SpawnerSceneButton"};
    for (std::size_t i = 0; i < std::size(buttons); ++i) {
        auto& [button, select] = buttons[i];
        Resolve(button, names[i]);
        // The init capture copies the member pointer, because a structured binding cannot be
        // captured by plain name before C++20.
        if (button) Listen(button->onClick, [this, select = select] { (this->*select)(); });
    }
}

// The order of the tests is the precedence: with both -kelStartMaster and -kelSpawnCode given, the
// result is MasterAndSpawnerScene.
std::string DemoSelectScene::ChosenScene() const {
    const KelArgs& args = ScreenServices::Args();
    if (args.LoadScene) return *args.LoadScene;
    if (args.StartMaster) return MasterAndSpawnerScene;
    if (args.IsProvided(KelArgNames::StartSpawner)) return SpawnerScene;
    if (args.SpawnCode) return GameScene;
    return {};
}

void DemoSelectScene::Start() {
    // -kelLoadScene naming the selector's own scene (its usual start) would load it again
    // at every first frame.
    const std::string scene = ChosenScene();
    if (!scene.empty() && scene != engine::SceneManager::ActiveSceneName()) StarterSteps::LoadScene(scene);
}

void DemoSelectScene::SelectMasterSpawnerScene() { StarterSteps::LoadScene(MasterAndSpawnerScene); }
void DemoSelectScene::SelectSpawnerScene() { StarterSteps::LoadScene(SpawnerScene); }
void DemoSelectScene::SelectGameScene() { StarterSteps::LoadScene(GameScene); }
void DemoSelectScene::SelectClientScene() { StarterSteps::LoadScene(ClientScene); }

}  // namespace zarvo
