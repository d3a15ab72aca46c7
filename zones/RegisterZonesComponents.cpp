#include "zones/RegisterZonesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "persistence/TarnwellDbFactoryBehaviour.hpp"
#include "zones/GameUserModule.hpp"

namespace zarvo {

void RegisterZonesComponents() {
    engine::ComponentRegistry::Register<TarnwellDbFactoryBehaviour>("TarnwellDbFactory")
        .Field("server", &TarnwellDbFactoryBehaviour::server);
    engine::ComponentRegistry::Register<GameUserModule>("GameUserModule");
}

}  // namespace zarvo
