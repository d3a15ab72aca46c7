#pragma once
// The one configuration object of the scene set: the scenes, where new characters start,
// the spawnable object templates (the player classes among them), the map destinations and
// the item-mall and drop lists. Its values come from the scenes; the translation table
// (csLanguageTrans) is a component of the same object.
//
// The first GameConfig that wakes becomes Instance, is kept across scene loads and registers
// every spawnable template with the registrar the multiplayer layer installs; any later one
// destroys its object at once. Every one asks for the 1280 x 720 full-screen display
// first, which a process without a display skips. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Vector3.hpp"
#include "engine/core/Component.hpp"
#include "world/content/SpawnMapInfo.hpp"

namespace zarvo {

class ScriptableItem;

class GameConfig : public engine::Component {
public:
    static constexpr int DisplayWidth = 1280;
    static constexpr int DisplayHeight = 720;
    using DisplayMode = std::function<void(int width, int height, bool fullScreen)>;
    using SpawnableRegistrar = std::function<void(const std::string& objectTemplate)>;

    float autoSaveInterval = 2;
    std::int32_t characterLimit = 4;
    std::string mainScene;
    std::string loadingScene;
    std::string startScene;
    engine::Vector3 startPosition;
    std::vector<std::string> mapScenes;
    // Object templates by their resource name below "templates/objects".
    std::vector<std::string> spawningTemplates;
    std::vector<SpawnMapInfo> spawnmap;
    // Item templates by name: [0] the enhancement stone, [1] the teleport scroll.
    std::vector<std::string> saleItems;
    std::vector<std::string> saleItem_lowEquip;
    std::vector<std::string> saleItem_midEquip;
    // Ground drop object templates, indexed by the drop's sprite kind.
    std::vector<std::string> dropItems;
    // Hit flashes indexed by element (entries 1 to 4).
    std::vector<std::string> explosionEffect;

    static GameConfig* Instance();

    // `mapScenes` in order, then `startScene` when it is not among them: one map server each.
    std::vector<std::string> MapScenes() const;
    // The spawnable templates whose object template carries a Player component, in order.
    // The template files are read once per list of spawnable templates (every player that
    // joins a map server asks).
    std::vector<std::string> GetPlayerClasses() const;
    // The item template of an item list entry; none (logged) for a bad index or name.
    static const ScriptableItem* ItemAt(const std::vector<std::string>& list, std::size_t index);

    // The display back end's mode switch; none on a process without a display.
    static void SetDisplayMode(DisplayMode mode);
    // The multiplayer layer's client-side registration of spawnable templates. When an
    // Instance exists already its templates are registered at once.
    static void SetSpawnableRegistrar(SpawnableRegistrar registrar);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    mutable std::optional<std::vector<std::string>> playerClassesFor_;  // the spawningTemplates read
    mutable std::vector<std::string> playerClasses_;
    void RegisterSpawnables() const;
};

}  // namespace zarvo
