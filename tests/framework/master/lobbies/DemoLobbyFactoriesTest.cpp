// The sample lobby factories: their order, each layout's teams with bounds and colours, its
// configuration, its name and property controls with their defaults, and the creation
// properties a client may put into a lobby.
#include "framework/master/lobbies/DemoLobbyFactories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/lobbies/BaseLobbyAuto.hpp"
#include "framework/master/lobbies/DemoFactoriesSetup.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

// Game servers that offer one scene and spawn nothing.
struct OneScene final : ILobbyGameServers {
    // No test in this fixture starts a game, so a null task is enough to satisfy the interface.
    std::shared_ptr<ILobbySpawnTask> Spawn(const StringDictionary&, const std::string&, const std::string&) override {
        return nullptr;
    }
    std::shared_ptr<ILobbyRoom> FindRoom(std::int32_t) override { return nullptr; }
    // The exact match on one name lets the creation test tell an offered scene, which is kept,
    // from "Village", which is dropped.
    bool OffersScene(const std::string& scene) const override { return scene == "SampleGameRoom"; }
};

class DemoLobbyFactoriesTest : public ::testing::Test {
protected:
    // The reset comes first so that objects left by an earlier test are gone before the module is
    // created. The game object owns the module, so the raw pointer is good only until the reset in
    // TearDown.
    void SetUp() override {
        engine::Application::Reset();
        module = &engine::GameObject::Create("Lobbies").AddComponent<LobbiesModule>();
        module->GameServers = std::make_shared<OneScene>();
    }
    // The timer is one static instance shared by the whole process, so it is reset apart from the
    // application; callbacks left on it would otherwise reach into the next test.
    void TearDown() override {
        engine::Application::Reset();
        STimer::ResetForTests();
    }
    LobbiesModule* module = nullptr;
};

TEST_F(DemoLobbyFactoriesTest, EachLayoutHasItsTeamsConfigurationAndControls) {
    struct Team {
        std::string name;
        std::int32_t min, max;
        std::string color;  // empty: none
    };
    struct Case {
        std::string id;
        std::vector<Team> teams;
        // Decides three expectations at once: the lobby's dynamic type, and that both the ready
        // system and game masters are off.
        bool automatic;
        std::vector<std::string> controls;  // property keys in order
    };
    // The order of the cases is part of the test, since case i is compared with entry i.
    const std::vector<Case> cases = {
        {"1 vs 1", {{"Team Blue", 1, 1, "0000FF"}, {"Team Red", 1, 1, "FF0000"}}, false, {"speed", "gravity"}},
        {"Deathmatch", {{"", 1, 10, ""}}, false, {"speed"}},
        {"2 vs 2 vs 4",
         {{"Team Blue", 1, 2, "0000FF"}, {"Team Red", 1, 2, "FF0000"}, {"N00bs", 0, 4, "00FF00"}},
         false,
         {"speed", "gravity"}},
        {"3 vs 3 auto", {{"Team Blue", 1, 3, "0000FF"}, {"Team Red", 1, 3, "FF0000"}}, true, {"speed", "gravity"}},
    };
    const auto& entries = DemoLobbyFactories::Entries();
    // An assertion rather than an expectation, because the loop below indexes the entries by case
    // number.
    ASSERT_EQ(entries.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.id);
        EXPECT_EQ(entries[i].id, c.id);
        // With no creation properties and no creator, everything checked below is a default of the
        // factory itself.
        auto lobby = std::static_pointer_cast<BaseLobby>(entries[i].create(*module, {}, nullptr));
        ASSERT_EQ(lobby->Teams().size(), c.teams.size());
        std::size_t t = 0;
        // Teams must come in the order they were given, as t advances with the walk. "2 vs 2 vs 4"
        // has to yield Team Blue, Team Red and then N00bs, which is not alphabetical order.
        for (const auto& [name, team] : lobby->Teams()) {
            const Team& expected = c.teams[t++];
            EXPECT_EQ(name, expected.name);
            EXPECT_EQ(team->MinPlayers, expected.min) << name;
            EXPECT_EQ(team->MaxPlayers, expected.max) << name;
            // A team without a colour is read as the empty string, which is what the Deathmatch
            // case expects.
            const auto color = team->Properties.find("color");
            EXPECT_EQ(color == team->Properties.end() ? "" : color->second, expected.color) << name;
        }
        EXPECT_EQ(dynamic_cast<BaseLobbyAuto*>(lobby.get()) != nullptr, c.automatic);
        EXPECT_EQ(lobby->Config.EnableReadySystem, !c.automatic);
        // The automatic lobby has no game master, so nobody gets a start button.
        EXPECT_EQ(lobby->Config.EnableGameMasters, !c.automatic);
        EXPECT_EQ(lobby->Name(), "Untitled Lobby");
        const LobbyDataPacket data = lobby->GenerateLobbyData();
        std::vector<std::string> keys;
        for (const LobbyPropertyData& control : data.Controls) keys.push_back(control.PropertyKey);
        EXPECT_EQ(keys, c.controls);
        EXPECT_EQ(lobby->Properties().at("speed"), "2x");
        // Deathmatch has the speed control alone, so the gravity default is looked up only where a
        // second control exists.
        if (c.controls.size() > 1) {
            EXPECT_EQ(lobby->Properties().at("gravity"), "On");
        }
        lobby->Destroy();
    }
    // The controls as the members see them.
    const auto oneVsOne = DemoLobbyFactories::OneVsOne(*module, {}, nullptr)->GenerateLobbyData().Controls;
    ASSERT_EQ(oneVsOne.size(), 2u);
    EXPECT_EQ(oneVsOne[0].Label, "Game Speed");
    EXPECT_EQ(oneVsOne[0].Options, (std::vector<std::string>{"1x", "2x", "3x"}));
    EXPECT_EQ(oneVsOne[1].Label, "Gravity");
    EXPECT_EQ(oneVsOne[1].Options, (std::vector<std::string>{"On", "Off"}));
}

// Only the name, the map's title, the factory and an offered scene reach the lobby: a
// client cannot hand its game server's spawn an executable or a scene of its own.
TEST_F(DemoLobbyFactoriesTest, OnlyTheCreationPropertiesAClientMaySetAreKept) {
    struct Case {
        StringDictionary creation;
        StringDictionary kept;  // besides the controls' "speed" and "gravity"
        std::string name;
    };
    // The first case sets the four accepted keys and must get all of them back unchanged. In the
    // second, the scene is not one the servers offer and the other three keys are not accepted, so
    // nothing is kept and the name falls back to the default.
    const std::vector<Case> cases = {
        {{{"kel.lobbyName", "Arena"},
          {"kel.sceneName", "SampleGameRoom"},
          {"kel.mapName", "Forest"},
          {"kel.lobbyFactory", "1 vs 1"}},
         {{"kel.lobbyName", "Arena"},
          {"kel.sceneName", "SampleGameRoom"},
          {"kel.mapName", "Forest"},
          {"kel.lobbyFactory", "1 vs 1"}},
         "Arena"},
        {{{"kel.sceneName", "Village"}, {"kel.exePath", "/bin/sh"}, {"kel.region", "eu"}, {"map", "desert"}},
         {},
         "Untitled Lobby"},
    };
    for (const Case& c : cases) {
        auto lobby = std::static_pointer_cast<BaseLobby>(DemoLobbyFactories::OneVsOne(*module, c.creation, nullptr));
        // A copy, so that the two control defaults can be taken out and the remainder compared
        // with exactly what the client was allowed to set.
        StringDictionary kept = lobby->Properties();
        EXPECT_EQ(kept.at("speed"), "2x");
        kept.erase("speed");
        kept.erase("gravity");
        EXPECT_EQ(kept, c.kept) << c.name;
        EXPECT_EQ(lobby->Name(), c.name);
        lobby->Destroy();
    }
}

// This test uses no fixture, so it resets the application itself, before and after. The log
// capture is made first so that it is in place for the whole run.
TEST(DemoFactoriesSetupTest, ASceneWithoutALobbiesModuleIsLoggedAndGetsNothing) {
    test::LogCapture logs;
    engine::Application::Reset();
    engine::Application::UseManualClock();
    engine::GameObject::Create("Setup").AddComponent<DemoFactoriesSetup>();
    engine::Application::RunFrames(1, 0.1);
    // Comparing the whole list also proves that the message is logged once and that no other error
    // comes with it.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"The demo lobby factories need a lobbies module in the scene"});
    engine::Application::Reset();
}

}  // namespace
}  // namespace zarvo
