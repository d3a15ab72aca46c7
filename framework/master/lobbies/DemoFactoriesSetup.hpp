#pragma once
// Adds the sample lobby factories (DemoLobbyFactories) to the scene's lobbies module at its
// first frame; a scene without a lobbies module is logged as an error.
#include "engine/core/Component.hpp"

namespace zarvo {

class DemoFactoriesSetup : public engine::Component {
protected:
    void Start() override;
};

}  // namespace zarvo
