/*
 * Gives code that reads or writes a command line one spelling for each argument. KelArgTable
 * builds its rows from these constants and compares whole items with them, so the leading dash and
 * the case of each letter count: "-kelmasterport" is not MasterPort. A name added here is
 * recognised by the check and shown in the help once it also has a row there.
 */
#pragma once
// The names of the framework's command-line arguments, exactly as they are written
// on a command line (also when a spawner builds a child's command line).

namespace zarvo {

struct KelArgNames {
    static constexpr char StartMaster[] = "-kelStartMaster";
    static constexpr char StartSpawner[] = "-kelStartSpawner";
    static constexpr char MasterPort[] = "-kelMasterPort";
    static constexpr char MasterIp[] = "-kelMasterIp";
    static constexpr char MachineIp[] = "-kelMachineIp";
    static constexpr char DestroyUi[] = "-kelDestroyUi";
    static constexpr char SpawnId[] = "-kelSpawnId";
    static constexpr char AssignedPort[] = "-kelAssignedPort";
    static constexpr char SpawnCode[] = "-kelSpawnCode";
    static constexpr char ExecutablePath[] = "-kelExe";
    static constexpr char DontSpawnInBatchmode[] = "-kelDontSpawnInBatchmode";
    static constexpr char MaxProcesses[] = "-kelMaxProcesses";
    static constexpr char LoadScene[] = "-kelLoadScene";
    static constexpr char DbConnectionString[] = "-kelDbConnectionString";
    static constexpr char LobbyId[] = "-kelLobbyId";
    static constexpr char WebGl[] = "-kelWebgl";
    static constexpr char ListenIp[] = "-kelListenIp";
    static constexpr char SpawnPortsFrom[] = "-kelSpawnPortsFrom";
    static constexpr char SpawnPortsTo[] = "-kelSpawnPortsTo";
    static constexpr char HashThreads[] = "-kelHashThreads";
    // These two lack the "-kel" prefix; the argument check covers them through its "-log" family,
    // so a misspelling such as "-loglevel" still draws a warning.
    static constexpr char LogLevel[] = "-logLevel";
    static constexpr char LogFile[] = "-logFile";
};

}  // namespace zarvo
