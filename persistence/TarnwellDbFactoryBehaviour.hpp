#pragma once
// The scene component of the game's database factory (scene type "TarnwellDbFactory"): it
// carries the process's TarnwellDbFactory, survives scene loads, and registers the SQLite
// account and game-user stores with Kel::Server().DbAccessors and opens the database when
// its host raises Started. A failure there fails the host's start.
//
// The host is the `server` setting, else the first host on this object or above it.
// A second factory component in a process destroys its object at creation. Map servers
// carry it too (in the main scene they pass through), for GameUserModule::Database.
#include <memory>

#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"
#include "framework/master/host/ServerBehaviour.hpp"
#include "persistence/TarnwellDbFactory.hpp"

namespace zarvo {

class TarnwellDbFactoryBehaviour : public engine::Component {
public:
    TarnwellDbFactoryBehaviour();
    ~TarnwellDbFactoryBehaviour() override;

    ServerBehaviour* server = nullptr;

    TarnwellDbFactory& Factory() { return *factory_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnServerStarted();

    std::unique_ptr<TarnwellDbFactory> factory_;
    ServerBehaviour* subscribed_ = nullptr;
    engine::Event<>::Token startedToken_ = 0;
};

}  // namespace zarvo
