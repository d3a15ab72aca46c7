#pragma once
// The framework's command-line arguments, read once from the command-line items
// (program path first). A flag counts when some item equals its name exactly; the
// value of an argument is the item after its first occurrence, and an argument that
// is absent or given as the last item yields its default (none for texts). The spawn
// code comes from -kelSpawnCode, or from the environment variable ZARVO_SPAWN_CODE in a
// process given -kelSpawnId.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/hub/KelArgNames.hpp"

namespace zarvo {

class KelArgs {
public:
    using Names = KelArgNames;

    explicit KelArgs(std::vector<std::string> items);

    // True when some item equals the name (case-sensitive).
    bool IsProvided(std::string_view name) const;
    // The item after the first item equal to the name, or the default when there is
    // none or that item is the last.
    std::optional<std::string> ExtractValue(std::string_view name,
                                            std::optional<std::string> defaultValue = std::nullopt) const;
    const std::vector<std::string>& Items() const { return items_; }

private:
    // A value that is not a decimal 32-bit integer gives the default, with a warning.
    std::int32_t ExtractInt(std::string_view name, std::int32_t defaultValue) const;
    // -kelSpawnCode's value, else (with -kelSpawnId given) ZARVO_SPAWN_CODE's.
    std::optional<std::string> ReadSpawnCode() const;

    std::vector<std::string> items_;

public:
    const bool StartMaster;
    const std::int32_t MasterPort;
    const std::optional<std::string> MasterIp;
    const std::optional<std::string> MachineIp;
    const bool DestroyUi;
    const std::int32_t SpawnId;
    const std::int32_t AssignedPort;
    const std::optional<std::string> SpawnCode;
    const std::optional<std::string> ExecutablePath;
    const bool DontSpawnInBatchmode;
    const std::int32_t MaxProcesses;
    const std::optional<std::string> LoadScene;
    const std::optional<std::string> DbConnectionString;
    const std::int32_t LobbyId;
    const bool WebGl;
};

}  // namespace zarvo
