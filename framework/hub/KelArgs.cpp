/*
 * Turns the command-line items into typed constants once, at construction. Flags, texts and
 * integers are each looked up by a linear search of items_ for the exact name, and the spawn code
 * can also come from the environment. Integers go through the text lookup first and then through
 * KelArgTable's parser.
 */
#include "framework/hub/KelArgs.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/client/SpawnerController.hpp"
#include "framework/hub/KelArgTable.hpp"
#include "framework/logging/Logs.hpp"

namespace zarvo {

// Members are initialised in declaration order and the class declares items_ ahead of the fields,
// so every lookup here sees the filled list. With items_ declared below them, the lookups would
// read a vector not yet constructed.
KelArgs::KelArgs(std::vector<std::string> items)
    : items_(std::move(items)),
      StartMaster(IsProvided(Names::StartMaster)),
      MasterPort(ExtractInt(Names::MasterPort, 5000)),
      MasterIp(ExtractValue(Names::MasterIp)),
      MachineIp(ExtractValue(Names::MachineIp)),
      DestroyUi(IsProvided(Names::DestroyUi)),
      SpawnId(ExtractInt(Names::SpawnId, -1)),
      AssignedPort(ExtractInt(Names::AssignedPort, -1)),
      SpawnCode(ReadSpawnCode()),
      ExecutablePath(ExtractValue(Names::ExecutablePath)),
      DontSpawnInBatchmode(IsProvided(Names::DontSpawnInBatchmode)),
      MaxProcesses(ExtractInt(Names::MaxProcesses, 0)),
      LoadScene(ExtractValue(Names::LoadScene)),
      DbConnectionString(ExtractValue(Names::DbConnectionString)),
      LobbyId(ExtractInt(Names::LobbyId, -1)),
      WebGl(IsProvided(Names::WebGl)) {}

std::optional<std::string> KelArgs::ReadSpawnCode() const {
    if (auto given = ExtractValue(Names::SpawnCode)) return given;
    // Only a process started as a spawned one reads the variable, so that one left set in
    // an operator's shell does not make every process think it was spawned.
    if (!IsProvided(Names::SpawnId)) return std::nullopt;
    const char* code = std::getenv(SpawnerController::SpawnCodeVariable);
    // A variable set to empty text counts as not set.
    if (code == nullptr || *code == '\0') return std::nullopt;
    return std::string(code);
}

bool KelArgs::IsProvided(std::string_view name) const {
    return std::find(items_.begin(), items_.end(), name) != items_.end();
}

std::optional<std::string> KelArgs::ExtractValue(std::string_view name, std::optional<std::string> defaultValue) const {
    const auto it = std::find(items_.begin(), items_.end(), name);
    // The next item is taken whatever it looks like: with "-a -b 5", the value of -a is "-b".
    if (it == items_.end() || std::next(it) == items_.end()) return defaultValue;
    return *std::next(it);
}

std::int32_t KelArgs::ExtractInt(std::string_view name, std::int32_t defaultValue) const {
    const std::optional<std::string> text = ExtractValue(name);
    if (!text) return defaultValue;
    // An absent argument gives the default silently; only a present but malformed one warns, so
    // "abc" as the master port logs a warning and yields 5000.
    if (const auto value = KelArgTable::ParseInteger(*text)) return *value;
    Logs::Warn("Argument " + std::string(name) + " needs a whole number but has \"" + *text + "\"; using " +
               std::to_string(defaultValue));
    return defaultValue;
}

}  // namespace zarvo
