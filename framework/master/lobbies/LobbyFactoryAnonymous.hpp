#pragma once
// A factory made of a creation function; a lobby it returns without a Type takes the
// factory's id as its Type.
#include <functional>
#include <memory>
#include <string>

#include "framework/master/lobbies/ILobbyFactory.hpp"

namespace zarvo {

class LobbiesModule;

class LobbyFactoryAnonymous : public ILobbyFactory {
public:
    using LobbyCreationFactory = std::function<std::shared_ptr<ILobby>(
        LobbiesModule& module, const StringDictionary& properties, const std::shared_ptr<IPeer>& creator)>;

    LobbyFactoryAnonymous(std::string id, LobbiesModule& module, LobbyCreationFactory create);

    std::string Id() const override { return id_; }
    std::shared_ptr<ILobby> CreateLobby(const StringDictionary& properties,
                                        const std::shared_ptr<IPeer>& creator) override;

private:
    std::string id_;
    LobbiesModule& module_;
    LobbyCreationFactory create_;
};

}  // namespace zarvo
