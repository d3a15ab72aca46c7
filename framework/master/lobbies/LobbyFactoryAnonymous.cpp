/*
 * Builds lobbies through a supplied function, called with the module held by reference, so the
 * module has to outlive this factory.
 */
#include "framework/master/lobbies/LobbyFactoryAnonymous.hpp"

#include "framework/master/lobbies/ILobby.hpp"

namespace zarvo {

LobbyFactoryAnonymous::LobbyFactoryAnonymous(std::string id, LobbiesModule& module, LobbyCreationFactory create)
    : id_(std::move(id)), module_(module), create_(std::move(create)) {}

std::shared_ptr<ILobby> LobbyFactoryAnonymous::CreateLobby(const StringDictionary& properties,
                                                           const std::shared_ptr<IPeer>& creator) {
    // An empty function yields null rather than the std::bad_function_call that calling it would
    // raise.
    if (!create_) return nullptr;
    auto lobby = create_(module_, properties, creator);
    // A Type set by the function itself wins; the id fills only an empty one.
    if (lobby && lobby->Type().empty()) lobby->SetType(id_);
    return lobby;
}

}  // namespace zarvo
