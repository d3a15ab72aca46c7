/*
 * Registers the room and spawner components with the engine's registry, each under a text name,
 * and ties named fields to their members. Nothing is registered until the function is called.
 */
#include "framework/rooms/RegisterRoomsComponents.hpp"

#include <string>

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "framework/rooms/VantricGameTerminator.hpp"
#include "framework/rooms/VantricServerStarter.hpp"

namespace zarvo {

void RegisterRoomsComponents() {
    using engine::ComponentRegistry;
    // The texts are separate from the C++ names: renaming a member breaks the build here until its
    // pointer is corrected, but a changed or misspelt text still compiles and no longer matches
    // data that uses the old name.
    ComponentRegistry::Register<SpawnerBehaviour>("SpawnerBehaviour")
        .Field("DefaultMachineIp", &SpawnerBehaviour::DefaultMachineIp)
        .Field("DefaultExePath", &SpawnerBehaviour::DefaultExePath)
        .Field("DefaultSpawnInBatchmode", &SpawnerBehaviour::DefaultSpawnInBatchmode)
        .Field("MaxSpawnedProcesses", &SpawnerBehaviour::MaxSpawnedProcesses)
        .Field("SpawnWebglServers", &SpawnerBehaviour::SpawnWebglServers)
        .Field("KillProcessesWhenSpawnerQuits", &SpawnerBehaviour::KillProcessesWhenSpawnerQuits)
        .Field("AllowedScenes", &SpawnerBehaviour::AllowedScenes);
    // A public member is not registered by being declared; a new one needs its own Field line in
    // its component's chain.
    ComponentRegistry::Register<VantricServerStarter>("VantricServerStarter")
        .Field("AutoStartSpawned", &VantricServerStarter::AutoStartSpawned);
    ComponentRegistry::Register<VantricGameRoom>("VantricGameRoom")
        .Field("Name", &VantricGameRoom::Name)
        .Field("MaxPlayers", &VantricGameRoom::MaxPlayers)
        .Field("IsPublic", &VantricGameRoom::IsPublic)
        .Field("Password", &VantricGameRoom::Password)
        .Field("AllowUsersRequestAccess", &VantricGameRoom::AllowUsersRequestAccess)
        .Field("MapName", &VantricGameRoom::MapName)
        .Field("PublicIp", &VantricGameRoom::PublicIp)
        .Field("QuitAppIfDisconnected", &VantricGameRoom::QuitAppIfDisconnected);
    // Each field pairs a text with a pointer to member, so two swapped pointers of the same type
    // would compile and set the wrong option.
    ComponentRegistry::Register<VantricGameTerminator>("VantricGameTerminator")
        .Field("FirstPlayerTimeoutSecs", &VantricGameTerminator::FirstPlayerTimeoutSecs)
        .Field("RoomRegistrationTimeoutSecs", &VantricGameTerminator::RoomRegistrationTimeoutSecs)
        .Field("TerminateEmptyOnIntervals", &VantricGameTerminator::TerminateEmptyOnIntervals)
        .Field("TerminateIfNotConnected", &VantricGameTerminator::TerminateIfNotConnected)
        .Field("TerminateWhenLastPlayerQuits", &VantricGameTerminator::TerminateWhenLastPlayerQuits);
}

}  // namespace zarvo
