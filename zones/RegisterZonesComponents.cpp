#include "zones/RegisterZonesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "zones/TarnwellDbFactoryBehaviour.hpp"

namespace zarvo {

void RegisterZonesComponents() {
    engine::ComponentRegistry::Register<TarnwellDbFactoryBehaviour>("TarnwellDbFactory")
        .Field("server", &TarnwellDbFactoryBehaviour::server);
}

}  // namespace zarvo
