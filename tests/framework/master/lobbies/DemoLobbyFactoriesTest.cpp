// The sample lobby factories: each layout's teams, name, copied creation properties and
// property controls with their defaults, and the automatic lobby of the queue layout.
#include "framework/master/lobbies/DemoLobbyFactories.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/lobbies/BaseLobbyAuto.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"

namespace zarvo {
namespace {

TEST(DemoLobbyFactoriesTest, EachLayoutHasItsTeamsNameAndControls) {
    engine::Application::Reset();
    auto& module = engine::GameObject::Create("Lobbies").AddComponent<LobbiesModule>();
    using Create = std::shared_ptr<ILobby> (*)(LobbiesModule&, const StringDictionary&, const std::shared_ptr<IPeer>&);
    struct Case {
        Create create;
        std::vector<std::string> teams;
        bool gravity, automatic;
    };
    const StringDictionary creation{{"kel.lobbyName", "Arena"}, {"map", "desert"}};
    for (const Case& c :
         std::vector<Case>{{&DemoLobbyFactories::OneVsOne, {"Team Blue", "Team Red"}, true, false},
                           {&DemoLobbyFactories::Deathmatch, {""}, false, false},
                           {&DemoLobbyFactories::TwoVsTwoVsFour, {"Team Blue", "Team Red", "N00bs"}, true, false},
                           {&DemoLobbyFactories::ThreeVsThreeQueue, {"Team Blue", "Team Red"}, true, true}}) {
        auto lobby = std::static_pointer_cast<BaseLobby>(c.create(module, creation, nullptr));
        SCOPED_TRACE(c.teams.front());
        std::vector<std::string> teams;
        for (const auto& [name, team] : lobby->Teams()) teams.push_back(name);
        EXPECT_EQ(teams, c.teams);
        EXPECT_EQ(lobby->Name(), "Arena");
        EXPECT_EQ(lobby->Properties().at("map"), "desert");
        EXPECT_EQ(lobby->Properties().at("speed"), "2x");
        EXPECT_EQ(lobby->Properties().contains("gravity"), c.gravity);
        if (c.gravity) EXPECT_EQ(lobby->Properties().at("gravity"), "On");
        EXPECT_EQ(dynamic_cast<BaseLobbyAuto*>(lobby.get()) != nullptr, c.automatic);
        EXPECT_EQ(lobby->Config.EnableReadySystem, !c.automatic);
    }
    EXPECT_EQ(DemoLobbyFactories::OneVsOne(module, {}, nullptr)->Name(), "Untitled Lobby");
    const auto blue = std::static_pointer_cast<BaseLobby>(DemoLobbyFactories::OneVsOne(module, {}, nullptr));
    EXPECT_EQ(blue->Teams().at("Team Blue")->Properties.at("color"), "0000FF");
    engine::Application::Reset();
    STimer::ResetForTests();
}

}  // namespace
}  // namespace zarvo
