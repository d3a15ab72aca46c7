#pragma once
// Makes lobbies of one kind, chosen by its Id in a create request ("kel.lobbyFactory").
#include <memory>
#include <string>

#include "framework/messages/IPeer.hpp"
#include "framework/wire/Dictionaries.hpp"

namespace zarvo {

class ILobby;

class ILobbyFactory {
public:
    virtual ~ILobbyFactory() = default;
    virtual std::string Id() const = 0;
    // A lobby with a fresh id, or null when none can be made.
    virtual std::shared_ptr<ILobby> CreateLobby(const StringDictionary& properties,
                                                const std::shared_ptr<IPeer>& creator) = 0;
};

}  // namespace zarvo
