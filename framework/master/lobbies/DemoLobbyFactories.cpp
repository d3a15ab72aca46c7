/*
 * Builds the sample lobbies from constant layouts. Each public creation function passes its own
 * Layout to Create, which makes new teams, a config and an id, then sets the name, the filtered
 * properties and the controls, and starts the countdown of an automatic lobby. AddTo wraps the
 * rows of Entries in factories, so a create request reaches these functions by the row's id. None
 * of them uses the creator peer.
 */
#include "framework/master/lobbies/DemoLobbyFactories.hpp"

#include <vector>

#include "framework/master/lobbies/BaseLobbyAuto.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/lobbies/LobbyFactoryAnonymous.hpp"
#include "framework/packets/KelDictKeys.hpp"

namespace zarvo {
namespace {

struct TeamLayout {
    const char* name;
    std::int32_t min, max;
    const char* color;  // empty: no colour
};

struct Layout {
    std::vector<TeamLayout> teams;
    bool automatic = false;  // a BaseLobbyAuto with no ready system and no manual start
    bool gravity = true;
};

LobbyPropertyData Control(const char* label, const char* key, std::vector<std::string> options) {
    LobbyPropertyData control;
    control.Label = label;
    control.PropertyKey = key;
    control.Options = std::move(options);
    return control;
}

// The creation properties a client may set: the name, the map's title, the factory and a
// scene that the master's spawners offer. Anything else (an executable path, spawner keys)
// never reaches the lobby, and so never its game server's spawn.
StringDictionary CreationProperties(const LobbiesModule& module, const StringDictionary& properties) {
    StringDictionary kept;
    for (const auto& [key, value] : properties) {
        const bool plain = key == KelDictKeys::LobbyName || key == KelDictKeys::MapName ||
                           key == KelDictKeys::LobbyFactoryId;
        // Without game servers no scene can be confirmed, so the scene is dropped. A refused
        // property is left out silently and the creation goes on without it.
        const bool offeredScene =
            key == KelDictKeys::SceneName && module.GameServers && module.GameServers->OffersScene(value);
        if (plain || offeredScene) kept.insert_or_assign(key, value);
    }
    return kept;
}

std::shared_ptr<ILobby> Create(const Layout& layout, LobbiesModule& module, const StringDictionary& properties) {
    std::vector<std::shared_ptr<LobbyTeam>> teams;
    // The layouts are shared constants, so each lobby gets team objects of its own and its players
    // and team properties stay apart from those of other lobbies.
    for (const TeamLayout& entry : layout.teams) {
        auto team = std::make_shared<LobbyTeam>(entry.name);
        team->MinPlayers = entry.min;
        team->MaxPlayers = entry.max;
        if (*entry.color != '\0') team->SetProperty("color", entry.color);
        teams.push_back(std::move(team));
    }
    LobbyConfig config;
    if (layout.automatic) {
        config.EnableReadySystem = false;
        config.EnableManualStart = false;
    }
    const std::int32_t id = module.GenerateLobbyId();
    // Only the chosen branch is evaluated, so teams is moved from once although both branches name
    // it.
    std::shared_ptr<BaseLobby> lobby = layout.automatic
                                           ? std::make_shared<BaseLobbyAuto>(id, std::move(teams), &module, config)
                                           : std::make_shared<BaseLobby>(id, std::move(teams), &module, config);
    const auto name = properties.find(KelDictKeys::LobbyName);
    lobby->SetName(name != properties.end() ? name->second : DemoLobbyFactories::DefaultName);
    lobby->SetLobbyProperties(CreationProperties(module, properties));
    lobby->AddControl(Control("Game Speed", "speed", {"1x", "2x", "3x"}), "2x");
    if (layout.gravity) lobby->AddControl(Control("Gravity", "gravity", {"On", "Off"}));
    // Has to wait until the shared_ptr owns the lobby: Wait takes weak_from_this, which would be
    // empty inside the constructor, and the tick would then find no lobby. The cast holds because
    // the same flag chose the type above.
    if (layout.automatic) static_cast<BaseLobbyAuto&>(*lobby).StartAutomation();
    return lobby;
}

// The flags left out keep their defaults: not automatic, with the Gravity control.
const Layout kOneVsOne{{{"Team Blue", 1, 1, "0000FF"}, {"Team Red", 1, 1, "FF0000"}}};
// A single unnamed team of 1 to 10 players; the second false removes the Gravity control.
const Layout kDeathmatch{{{"", 1, 10, ""}}, false, false};
// The maximums add up to 2 + 2 + 4 = 8 places, while the third team has a minimum of 0 and may
// stay empty as far as its own limit goes.
const Layout kTwoVsTwoVsFour{{{"Team Blue", 1, 2, "0000FF"}, {"Team Red", 1, 2, "FF0000"}, {"N00bs", 0, 4, "00FF00"}}};
// The one automatic layout. Each team needs one player before the countdown can run, and three in
// both teams shorten it to WaitSecondsAfterFullTeams.
const Layout kThreeVsThree{{{"Team Blue", 1, 3, "0000FF"}, {"Team Red", 1, 3, "FF0000"}}, true};

}  // namespace

std::shared_ptr<ILobby> DemoLobbyFactories::OneVsOne(LobbiesModule& module, const StringDictionary& properties,
                                                     const std::shared_ptr<IPeer>&) {
    return Create(kOneVsOne, module, properties);
}

std::shared_ptr<ILobby> DemoLobbyFactories::Deathmatch(LobbiesModule& module, const StringDictionary& properties,
                                                       const std::shared_ptr<IPeer>&) {
    return Create(kDeathmatch, module, properties);
}

std::shared_ptr<ILobby> DemoLobbyFactories::TwoVsTwoVsFour(LobbiesModule& module, const StringDictionary& properties,
                                                           const std::shared_ptr<IPeer>&) {
    return Create(kTwoVsTwoVsFour, module, properties);
}

std::shared_ptr<ILobby> DemoLobbyFactories::ThreeVsThreeQueue(LobbiesModule& module, const StringDictionary& properties,
                                                              const std::shared_ptr<IPeer>&) {
    return Create(kThreeVsThree, module, properties);
}

const std::vector<DemoLobbyFactories::Entry>& DemoLobbyFactories::Entries() {
    // Built at the first call and kept for the program's life, so the returned reference stays
    // valid. A new sample needs a row here to be registered.
    static const std::vector<Entry> entries{{"1 vs 1", &OneVsOne},
                                            {"Deathmatch", &Deathmatch},
                                            {"2 vs 2 vs 4", &TwoVsTwoVsFour},
                                            {"3 vs 3 auto", &ThreeVsThreeQueue}};
    return entries;
}

void DemoLobbyFactories::AddTo(LobbiesModule& module) {
    // An id the module already knows is replaced by the sample, with a warning from AddFactory.
    for (const Entry& entry : Entries())
        module.AddFactory(std::make_shared<LobbyFactoryAnonymous>(entry.id, module, entry.create));
}

}  // namespace zarvo
