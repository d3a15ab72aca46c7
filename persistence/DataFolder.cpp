/*
 * Asks the engine for the folder at each call, keeping no copy.
 */
#include "persistence/DataFolder.hpp"

#include "engine/base/Paths.hpp"

namespace zarvo {

std::filesystem::path DataFolder::Path() { return engine::Paths::PersistentDataFolder(); }

}  // namespace zarvo
