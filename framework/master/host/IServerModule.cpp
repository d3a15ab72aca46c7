/*
 * Both name functions share one formatter, so a dependency's name and a registered module's name
 * read alike.
 */
#include "framework/master/host/IServerModule.hpp"

#include "framework/hub/KelDbAccessorFactory.hpp"

namespace zarvo {

std::string ModuleType::Name() const { return KelDbAccessorFactory::TypeName(*info); }

// typeid on a polymorphic reference yields the object's most derived type.
std::type_index ModuleTypeOf(const IServerModule& module) { return typeid(module); }

std::string ModuleTypeName(const IServerModule& module) { return KelDbAccessorFactory::TypeName(typeid(module)); }

}  // namespace zarvo
