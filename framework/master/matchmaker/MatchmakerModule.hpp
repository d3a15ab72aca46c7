#pragma once
// The games list (32023): the public games of every provider, in the order the providers
// were added (the rooms before the lobbies), answered Success also when empty. The
// filters reach the providers, which list their games whatever they hold. Main loop only.
#include <memory>
#include <vector>

#include "framework/master/host/IGamesProvider.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"

namespace zarvo {

class MatchmakerModule : public ServerModuleBehaviour {
public:
    MatchmakerModule();

    void Awake() override;
    // Takes the host's rooms module, then its lobbies module, as providers where the host
    // has them, then registers 32023.
    void Initialize(IServer& server) override;

    // A provider added twice is kept once.
    void AddProvider(IGamesProvider* provider);
    const std::vector<IGamesProvider*>& GameProviders() const { return providers_; }

protected:
    void HandleFindGames(const std::shared_ptr<IIncommingMessage>& message, const StringDictionary& filters);

private:
    std::vector<IGamesProvider*> providers_;
    bool awoken_ = false;
};

}  // namespace zarvo
