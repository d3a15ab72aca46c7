// The scene-set configuration: the first one wins and survives loads, later ones go, the
// map-server list, the display call a headless process skips, and the spawn destinations.
#include "world/content/GameConfig.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/Application.hpp"
#include "engine/core/SceneManager.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/Utils.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {
namespace {

// Builds a scene with one GameConfig object whose spawnmap refers to its child "Gate" by name. The
// templates text is pasted between the brackets as it stands, so callers pass quoted names
// separated by commas.
std::string Scene(const std::string& startScene, const std::string& templates) {
    return R"({"objects": [{"name": "GameConfig", "components": [{"type": "GameConfig", "fields": {
        "startScene": ")" +
           startScene + R"(", "mapScenes": ["Village", "Field"],
        "spawningTemplates": [)" +
           templates + R"(], "spawnmap": ["Gate"]}}],
        "children": [{"name": "Gate", "components": [{"type": "SpawnMapEntry", "fields": {
            "map_name": "마을", "scene": "Village", "position": [1, 2, 0], "ReqLevel": 3}}]}]}]})";
}

// Replaces the display call and the spawn registration with hooks that record into the fixture, so
// a test can see what a configuration asked for without opening a window.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        RegisterWorldComponents();
        // Both hooks capture this fixture, so TearDown has to clear them before the fixture is
        // gone. They are set before a scene is loaded, because loading is what triggers them.
        GameConfig::SetDisplayMode([this](int w, int h, bool full) { modes.push_back({w, h, full}); });
        GameConfig::SetSpawnableRegistrar([this](const std::string& name) { registered.push_back(name); });
        // The headless flag belongs to the process, and the tests change it, so its former value
        // is kept and put back.
        wasHeadless = Utils::IsHeadless();
    }
    void TearDown() override {
        engine::Application::Reset();
        GameConfig::SetDisplayMode({});
        GameConfig::SetSpawnableRegistrar({});
        Utils::SetHeadless(wasHeadless);
    }
    // Loads the scene and then runs one frame, so that work left to the frame, such as removing a
    // destroyed object, is done before the test looks. A failed ASSERT leaves only this helper,
    // not the test that called it.
    void Load(const std::string& name, const std::string& json) {
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFromText(name, json, &error)) << error;
        engine::Application::RunFrame();
    }

    struct Mode {
        int w, h;
        bool full;
    };
    std::vector<Mode> modes;
    std::vector<std::string> registered;
    bool wasHeadless = false;
};

TEST_F(GameConfigTest, TheFirstWinsAndSurvivesLoadsLaterOnesAreDestroyed) {
    Utils::SetHeadless(false);
    Load("One", Scene("Village", R"("Warrior", "Slime")"));
    // The pointer is kept across the second load, which shows that the very same object survives
    // and not merely an equal one.
    GameConfig* first = GameConfig::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(registered, (std::vector<std::string>{"Warrior", "Slime"}));
    ASSERT_EQ(first->spawnmap.size(), 1u);
    // The entry comes from the child object's SpawnMapEntry component, so this covers both finding
    // it by name and copying its four fields.
    EXPECT_EQ(first->spawnmap[0], (SpawnMapInfo{"마을", "Village", {1, 2, 0}, 3}));
    // The scene text sets neither this nor the character limit, so these are the defaults.
    EXPECT_EQ(first->autoSaveInterval, 2);
    EXPECT_EQ(first->characterLimit, 4);

    Load("Two", Scene("Elsewhere", R"("Ghost")"));
    EXPECT_EQ(GameConfig::Instance(), first);
    EXPECT_EQ(first->startScene, "Village");
    // One frame after the load the second object is no longer found, so nothing can pick up its
    // settings by searching.
    EXPECT_EQ(engine::SceneManager::FindObjectsOfType<GameConfig>().size(), 1u);
    EXPECT_EQ(registered.size(), 2u);  // the discarded one registers nothing
    ASSERT_EQ(modes.size(), 2u);       // but asks for the display like the first
    EXPECT_EQ(modes[1].w, 1280);
    EXPECT_EQ(modes[1].h, 720);
    EXPECT_TRUE(modes[1].full);
}

TEST_F(GameConfigTest, AHeadlessProcessMakesNoDisplayCall) {
    // Must be set before the load, since that is when the display call would be made. The instance
    // check afterwards shows that the configuration itself still comes up.
    Utils::SetHeadless(true);
    Load("One", Scene("Village", ""));
    ASSERT_NE(GameConfig::Instance(), nullptr);
    EXPECT_TRUE(modes.empty());
}

TEST_F(GameConfigTest, MapScenesEndWithTheStartSceneWhenItIsNotListed) {
    Load("One", Scene("Village", ""));
    GameConfig& config = *GameConfig::Instance();
    // The start scene is already in the list and is not added a second time.
    EXPECT_EQ(config.MapScenes(), (std::vector<std::string>{"Village", "Field"}));
    config.startScene = "Arena";
    EXPECT_EQ(config.MapScenes(), (std::vector<std::string>{"Village", "Field", "Arena"}));
}

TEST_F(GameConfigTest, TheSampleWorldsConfigurationHoldsItsScenesItemListsAndDestinations) {
    ScriptableItem::SetDict(ScriptableItem::LoadFrom(ScriptableItem::Folder));  // not another test's
    // The object is filled from the sample world's own template, so this test reads the shipped
    // content and not the text that Scene builds.
    Load("Sample", R"({"objects": [{"name": "GameConfig", "template": "GameConfig"}]})");
    GameConfig& config = *GameConfig::Instance();
    EXPECT_EQ(config.MapScenes(), (std::vector<std::string>{"Village", "Field"}));
    ASSERT_EQ(config.spawnmap.size(), 2u);
    EXPECT_EQ(config.spawnmap[0].map_name, csLanguageTrans::Shared().GetTransLang("VILLIGE"));
    // The sale list holds names; ItemAt turns the entry at an index into its template. The ASSERT
    // below guards the pointers before they are used.
    const ScriptableItem* stone = GameConfig::ItemAt(config.saleItems, 0);
    const ScriptableItem* scroll = GameConfig::ItemAt(config.saleItems, 1);
    ASSERT_TRUE(stone && scroll);
    EXPECT_TRUE(stone->NameHasWord(ScriptableItem::EnhancementStoneWord));
    EXPECT_TRUE(scroll->NameHasWord(ScriptableItem::TeleportScrollWord));
    // Both equipment packs must hold four entries, each resolving to an equipment template; a name
    // that resolves to nothing or to another kind of item fails the cast.
    for (const auto* pack : {&config.saleItem_lowEquip, &config.saleItem_midEquip}) {
        ASSERT_EQ(pack->size(), 4u);
        for (std::size_t i = 0; i < pack->size(); ++i)
            EXPECT_TRUE(dynamic_cast<const EquipmentItem*>(GameConfig::ItemAt(*pack, i))) << (*pack)[i];
    }
    EXPECT_EQ(config.dropItems.size(), 3u);
    EXPECT_EQ(config.explosionEffect.size(), 5u);
    const auto classes = config.GetPlayerClasses();  // a spawnable monster is no player class
    EXPECT_EQ(std::find(classes.begin(), classes.end(), "Slime"), classes.end());
    // The translation table sits on the same object as the configuration, so it comes along with
    // the template.
    EXPECT_NE(config.GetComponent<csLanguageTrans>(), nullptr);
}

}  // namespace
}  // namespace zarvo
