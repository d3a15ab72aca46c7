#include "engine/RegisterComponentTypes.hpp"

#include "engine/RegisterClientComponents.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/samples/Heartbeat.hpp"

namespace engine {

void RegisterComponentTypes() {
    ComponentRegistry::Register<Heartbeat>("Heartbeat")
        .Field("interval", &Heartbeat::interval)
        .Field("message", &Heartbeat::message);
    RegisterClientComponents();
}

}  // namespace engine
