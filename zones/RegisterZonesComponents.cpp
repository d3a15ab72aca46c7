#include "zones/RegisterZonesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "zones/GameUserModule.hpp"
#include "persistence/TarnwellDbFactoryBehaviour.hpp"

namespace zarvo {

void RegisterZonesComponents() {
    engine::ComponentRegistry::Register<TarnwellDbFactoryBehaviour>("TarnwellDbFactory")
        .Field("server", &TarnwellDbFactoryBehaviour::server);
    engine::ComponentRegistry::Register<GameUserModule>("GameUserModule");
}

}  // namespace zarvo
