/*
 * Registers QzAutoEnabler and its Objects field with the engine's component registry, under the
 * names given as text.
 */
#include "framework/messaging/RegisterFrameworkComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/messaging/QzAutoEnabler.hpp"

namespace zarvo {

void RegisterFrameworkComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<QzAutoEnabler>("QzAutoEnabler").Field("Objects", &QzAutoEnabler::Objects);
}

}  // namespace zarvo
