/*
 * Gathers the games of several providers into one reply. Initialize fills the provider list from
 * the host's modules, and each request then walks that list in order, handing every provider the
 * asking peer and the filters.
 */
#include "framework/master/matchmaker/MatchmakerModule.hpp"

#include <algorithm>

#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

MatchmakerModule::MatchmakerModule() = default;

void MatchmakerModule::Awake() {
    // Initialize calls Awake too, so the flag keeps the dependencies from being declared twice.
    if (awoken_) return;
    awoken_ = true;
    // Both are optional: Initialize tests each for null and goes on without it.
    AddOptionalDependency<RoomsModule>();
    AddOptionalDependency<LobbiesModule>();
}

void MatchmakerModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    Awake();
    if (auto* rooms = server.GetModule<RoomsModule>()) AddProvider(rooms);
    if (auto* lobbies = server.GetModule<LobbiesModule>()) AddProvider(lobbies);
    server.SetHandler(Bind<KelOpCodes::FindGames>(&MatchmakerModule::HandleFindGames));
}

void MatchmakerModule::AddProvider(IGamesProvider* provider) {
    // A null or repeated provider is ignored; a repeat would list its games twice.
    if (provider != nullptr && std::find(providers_.begin(), providers_.end(), provider) == providers_.end())
        providers_.push_back(provider);
}

void MatchmakerModule::HandleFindGames(const std::shared_ptr<IIncommingMessage>& message,
                                       const StringDictionary& filters) {
    std::vector<GameInfoPacket> games;
    for (IGamesProvider* provider : providers_) {
        auto some = provider->GetPublicGames(message->Peer(), filters);
        // The provider's list is a local copy about to be dropped, so its entries are moved.
        games.insert(games.end(), std::make_move_iterator(some.begin()), std::make_move_iterator(some.end()));
    }
    message->Respond(SerializationExtensions::ToBytes(games), ResponseStatus::Success);
}

}  // namespace zarvo
