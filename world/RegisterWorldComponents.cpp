#include "world/RegisterWorldComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "world/csLanguageTrans.hpp"

namespace zarvo {

void RegisterWorldComponents() { engine::ComponentRegistry::Register<csLanguageTrans>("csLanguageTrans"); }

}  // namespace zarvo
