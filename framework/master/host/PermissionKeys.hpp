#pragma once
// The permission keys of a deployment. The scene's Permissions entries are only the defaults
// of a development run; a deployment sets its keys, which replace the scene's, from the first
// of these sources that is present:
//   1. the environment variable ZARVO_PERMISSION_KEYS, when set and not empty: entries
//      KEY=LEVEL separated by commas;
//   2. the file "permission-keys" in the persistent data folder: one KEY=LEVEL per line
//      (blank lines and lines starting with '#' are skipped). It must be readable by its
//      owner alone (mode 0600 or stricter): a file that the group or others may read, or
//      that cannot be read, is refused whole with an error line; a master then does not
//      start (exit code 1), since it would run with keys other than the deployment's.
// An entry is split at its last '='; LEVEL is a decimal 32-bit integer. A malformed entry is
// skipped with a warning that names its position, never its text: keys are secrets and are
// never logged. Spaces around an entry are dropped.
//
// A master that starts its own spawner (-kelStartSpawner), finds neither (the variable unset
// or empty, no file) and whose scene sets no entries writes the file at its
// first start with one new key of level 1 (32 bytes from the operating system's generator,
// in hex), created owner-only and never overwritten: the spawner and the map servers it
// starts read the same data folder, so a local deployment needs no configuration.
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/logging/QzLogger.hpp"
#include "framework/master/host/ServerBehaviour.hpp"

namespace zarvo {

struct PermissionKeys {
    static constexpr const char* EnvironmentVariable = "ZARVO_PERMISSION_KEYS";
    static constexpr const char* FileName = "permission-keys";

    // The deployment's entries from the variable's value (null when it is not set) or the
    // file in `dataFolder`; none when neither is present or the file was refused, which
    // `refused` then tells (a master ends its start on it).
    static std::optional<std::vector<ServerBehaviour::PermissionEntry>> Load(const char* environment,
                                                                             const std::filesystem::path& dataFolder,
                                                                             QzLogger& logger,
                                                                             bool* refused = nullptr);
    // Writes the first-start file into `dataFolder` when it does not exist: its entries, or
    // none (logged) when the file exists already or cannot be written.
    static std::optional<std::vector<ServerBehaviour::PermissionEntry>> CreateFirstKey(
        const std::filesystem::path& dataFolder, QzLogger& logger);
};

}  // namespace zarvo
