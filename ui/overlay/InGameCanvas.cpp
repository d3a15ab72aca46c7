/*
 * Keeps one object per kind alive across scene loads and switches its canvas by scene, reaching
 * each subclass's own static pointer through Slot().
 */
#include "ui/overlay/InGameCanvas.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Canvas.hpp"
#include "world/content/GameConfig.hpp"

namespace zarvo {

bool InGameCanvas::ShownIn(const std::string& sceneName) {
    const GameConfig* config = GameConfig::Instance();
    // An unset scene name names no scene.
    const auto is = [&](const std::string& name) { return !name.empty() && sceneName == name; };
    // Without a GameConfig the canvas shows in every scene.
    return !config || (!is(config->mainScene) && !is(config->loadingScene));
}

void InGameCanvas::Awake() {
    InGameCanvas*& instance = Slot();
    if (instance && instance != this) {
        engine::Destroy(Owner());
        return;
    }
    instance = this;
    engine::SceneManager::DontDestroyOnLoad(Owner());
    if (!canvas) canvas = GetComponent<engine::Canvas>();
}

void InGameCanvas::Update() {
    if (Slot() != this || !canvas) return;
    const bool shown = ShownIn(engine::SceneManager::ActiveSceneName());
    if (canvas->Enabled() != shown) canvas->SetEnabled(shown);
}

void InGameCanvas::OnDestroy() {
    // A duplicate destroyed in Awake must not clear the slot of the instance that stays.
    if (Slot() == this) Slot() = nullptr;
}

}  // namespace zarvo
