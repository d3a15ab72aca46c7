/*
 * Manages the single shared configuration object and derives scene and class lists from its
 * fields. The instance pointer and the two callbacks live outside the object, so the callbacks can
 * be installed before a scene wakes it. Whichever of the registrar and the instance arrives second
 * triggers the registration of the spawnable templates.
 */
#include "world/content/GameConfig.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/resources/JsonResources.hpp"
#include "framework/logging/Logs.hpp"
#include "world/Utils.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {
namespace {

GameConfig*& TheInstance() {
    static GameConfig* instance = nullptr;
    return instance;
}
GameConfig::DisplayMode& Display() {
    static GameConfig::DisplayMode mode;
    return mode;
}
GameConfig::SpawnableRegistrar& Registrar() {
    static GameConfig::SpawnableRegistrar registrar;
    return registrar;
}

}  // namespace

GameConfig* GameConfig::Instance() { return TheInstance(); }

void GameConfig::SetDisplayMode(DisplayMode mode) { Display() = std::move(mode); }

void GameConfig::SetSpawnableRegistrar(SpawnableRegistrar registrar) {
    Registrar() = std::move(registrar);
    // Replacing the registrar runs the full list again through the new one.
    if (TheInstance()) TheInstance()->RegisterSpawnables();
}

void GameConfig::Awake() {
    if (!Utils::IsHeadless() && Display()) Display()(DisplayWidth, DisplayHeight, true);
    // A later configuration stops here, before it can replace the instance or register its own
    // templates.
    if (TheInstance() && TheInstance() != this) {
        engine::Destroy(Owner());
        return;
    }
    TheInstance() = this;
    engine::SceneManager::DontDestroyOnLoad(Owner());
    RegisterSpawnables();
}

void GameConfig::OnDestroy() {
    // A destroyed duplicate must not clear the pointer to the kept object.
    if (TheInstance() == this) TheInstance() = nullptr;
}

void GameConfig::RegisterSpawnables() const {
    if (!Registrar()) return;
    for (const auto& name : spawningTemplates) Registrar()(name);
}

std::vector<std::string> GameConfig::MapScenes() const {
    std::vector<std::string> scenes = mapScenes;
    if (!startScene.empty() && std::find(scenes.begin(), scenes.end(), startScene) == scenes.end())
        scenes.push_back(startScene);
    return scenes;
}

std::vector<std::string> GameConfig::GetPlayerClasses() const {
    // The cache holds while the list equals the copy it was built from. Before the first run that
    // copy is absent and equals no list, not even an empty one.
    if (playerClassesFor_ == spawningTemplates) return playerClasses_;
    std::vector<std::string> classes;
    for (const auto& name : spawningTemplates) {
        const auto json = engine::JsonResources::Read(engine::SceneReader::TemplatePath(name));
        if (!json || !json->is_object() || !json->contains("components") || !(*json)["components"].is_array()) continue;
        for (const auto& component : (*json)["components"])
            if (component.is_object() && component.value("type", std::string()) == "Player") {
                classes.push_back(name);
                // One Player component is enough; stopping here keeps a template from being listed
                // twice.
                break;
            }
    }
    playerClassesFor_ = spawningTemplates;
    playerClasses_ = classes;
    return classes;
}

const ScriptableItem* GameConfig::ItemAt(const std::vector<std::string>& list, std::size_t index) {
    if (index >= list.size()) {
        Logs::Error("GameConfig: no item list entry " + std::to_string(index));
        return nullptr;
    }
    return ScriptableItem::dict().Require(list[index], "GameConfig");
}

}  // namespace zarvo
