#pragma once
// The sample lobbies of the framework's lobby screens, one creation function per layout
// (the signature of LobbyFactoryAnonymous): fixed teams, the creation properties a client
// may set copied into the lobby ("kel.lobbyName", "kel.mapName", "kel.lobbyFactory", and
// "kel.sceneName" when the master's game servers offer that scene), the name from
// "kel.lobbyName" (else DefaultName) and the "Game Speed" control (with "Gravity" where
// the layout has it). AddTo registers all four with a lobbies module under their ids.
#include <memory>
#include <string>
#include <vector>

#include "framework/master/lobbies/ILobby.hpp"
#include "framework/messages/IPeer.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class LobbiesModule;

class DemoLobbyFactories {
public:
    static constexpr const char* DefaultName = "Untitled Lobby";

    static std::shared_ptr<ILobby> OneVsOne(LobbiesModule& module, const StringDictionary& properties,
                                            const std::shared_ptr<IPeer>& creator);
    static std::shared_ptr<ILobby> Deathmatch(LobbiesModule& module, const StringDictionary& properties,
                                              const std::shared_ptr<IPeer>& creator);
    static std::shared_ptr<ILobby> TwoVsTwoVsFour(LobbiesModule& module, const StringDictionary& properties,
                                                  const std::shared_ptr<IPeer>& creator);
    static std::shared_ptr<ILobby> ThreeVsThreeQueue(LobbiesModule& module, const StringDictionary& properties,
                                                     const std::shared_ptr<IPeer>& creator);

    using Creation = std::shared_ptr<ILobby> (*)(LobbiesModule&, const StringDictionary&,
                                                 const std::shared_ptr<IPeer>&);
    struct Entry {
        const char* id;
        Creation create;
    };
    // "1 vs 1", "Deathmatch", "2 vs 2 vs 4" and "3 vs 3 auto" with their functions, in the
    // order AddTo registers them.
    static const std::vector<Entry>& Entries();
    static void AddTo(LobbiesModule& module);
};

}  // namespace zarvo
