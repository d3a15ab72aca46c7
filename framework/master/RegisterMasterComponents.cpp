/*
 * Binds component and field names to C++ classes and their members. RegisterMasterComponents makes
 * one chain of calls per component: Register names the type, and Field adds a name with either a
 * member pointer, for a value stored as it is, or a setter, for a value that is converted or lands
 * elsewhere. The setters run later, when a value is applied, and lean on LogLevelNamed and
 * PermissionEntries to turn text into typed values. Both helpers throw std::invalid_argument on
 * text they cannot read, so such an error surfaces from the setter and not during registration.
 */
#include "framework/master/RegisterMasterComponents.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/SmtpMailer.hpp"
#include "framework/master/chat/GameChatModule.hpp"
#include "framework/master/filedb/FileDbFactory.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/master/lobbies/DemoFactoriesSetup.hpp"
#include "framework/master/profiles/DemoPlayerProfiles.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/matchmaker/MatchmakerModule.hpp"
#include "framework/master/mongodb/MongoDbFactory.hpp"
#include "framework/master/profiles/SceneProfileFactory.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "framework/rooms/SimpleAccessHandler.hpp"
#include "framework/rooms/SimpleBootstrapper.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "framework/rooms/VantricGameTerminator.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"
#include "framework/rooms/VantricServerStarter.hpp"

namespace zarvo {
namespace {

// Finds a level by comparing the text with LogLevelName of the values from 0 up to and including
// Off. The comparison is exact, so case and spaces count: "Warn" is found, while "warn" or "Warn "
// ends in the exception.
LogLevel LogLevelNamed(const std::string& name) {
    // Relies on the levels being numbered from 0 with Off as the highest: a new level placed after
    // Off would not be reached. The names in the error text below are written out by hand and have
    // to follow the enum.
    for (int i = 0; i <= static_cast<int>(LogLevel::Off); ++i) {
        const auto level = static_cast<LogLevel>(i);
        if (LogLevelName(level) == name) return level;
    }
    throw std::invalid_argument("'" + name +
                                "' is not a log level (All, Trace, Debug, Info, Warn, Error, Fatal, "
                                "Global, Off)");
}

// "KEY=LEVEL" entries; a malformed one refuses the scene.
std::vector<ServerBehaviour::PermissionEntry> PermissionEntries(const std::vector<std::string>& texts) {
    // Collected in a local list that is returned only when the last text has parsed. If the second
    // of three texts is malformed, the exception discards the first entry as well, and the caller
    // assigns nothing.
    std::vector<ServerBehaviour::PermissionEntry> entries;
    for (const auto& text : texts) {
        auto entry = ServerBehaviour::PermissionEntry::Parse(text);
        if (!entry) throw std::invalid_argument("a permission entry is written KEY=LEVEL");
        entries.push_back(std::move(*entry));
    }
    return entries;
}

// Shared by ChatModule and GameChatModule so that both offer the same field names. A type used
// here must have the members listed below, or the instantiation does not compile; a field added
// here appears on both components.
template <class Module>
void RegisterChatModule(const char* name) {
    // The object returned by Register depends on Module, so the setter-based Field at the end of
    // the chain needs the template keyword; without it the compiler would read the following < as
    // a comparison.
    engine::ComponentRegistry::Register<Module>(name)
        .Field("UseAuthModule", &Module::UseAuthModule)
        .Field("ForbiddenWordsInChNames", &Module::ForbiddenWordsInChNames)
        .Field("SetFirstChannelAsLocal", &Module::SetFirstChannelAsLocal)
        .Field("SetLastChannelAsLocal", &Module::SetLastChannelAsLocal)
        .Field("AllowUsernamePicking", &Module::AllowUsernamePicking)
        .Field("MinChannelNameLength", &Module::MinChannelNameLength)
        .Field("MaxChannelNameLength", &Module::MaxChannelNameLength)
        .Field("MaxChannels", &Module::MaxChannels)
        .Field("MaxChannelsPerUser", &Module::MaxChannelsPerUser)
        .Field("MaxMessageLength", &Module::MaxMessageLength)
        .template Field<std::string>(
            "LogLevel", [](Module& module, const std::string& level) { module.LogLevel = LogLevelNamed(level); });
}

}  // namespace

// The quoted names and the C++ members are separate: renaming a member changes only the pointer,
// while changing a string changes the name the registry knows. A setter gives no member pointer to
// deduce the value type from, so those Field calls spell the type out. The lambdas capture nothing
// and therefore hold no reference to anything in this function.
void RegisterMasterComponents() {
    using engine::ComponentRegistry;

    // Permissions and LogLevel arrive as text and are converted by setters; the other fields of
    // the host are written through their member pointers.
    ComponentRegistry::Register<MasterServerBehaviour>("MasterServerBehaviour")
        .Field("LookForModules", &MasterServerBehaviour::LookForModules)
        .Field("LookInChildrenOnly", &MasterServerBehaviour::LookInChildrenOnly)
        .Field<std::vector<std::string>>("Permissions",
                                         [](MasterServerBehaviour& host, const std::vector<std::string>& texts) {
                                             // Assigns the finished list, so entries the host held
                                             // before are replaced and not extended. When
                                             // PermissionEntries throws, the assignment is not
                                             // reached and the former list stays.
                                             host.Permissions = PermissionEntries(texts);
                                         })
        .Field("InternalServerErrorMessage", &MasterServerBehaviour::InternalServerErrorMessage)
        .Field("Port", &MasterServerBehaviour::Port)
        .Field<std::string>("LogLevel", [](MasterServerBehaviour& host, const std::string& name) {
            // The name is resolved before the assignment, so an unknown level leaves the host's
            // current one in place.
            host.LogLevel = LogLevelNamed(name);
        });

    // The name rules live in the nested Config, which a pointer to a member of AuthModule does not
    // reach, hence the setters. PasswordMinChars and the throttle limits have no field in this
    // chain. ActivationForm and PasswordResetCode are mail forms in which AuthModule replaces each
    // "{0}" with the code, so a form without that mark goes out without a code.
    ComponentRegistry::Register<AuthModule>("AuthModule")
        .Field("EnableGuestLogin", &AuthModule::EnableGuestLogin)
        .Field("GuestPrefix", &AuthModule::GuestPrefix)
        .Field("GetPeerDataPermissionsLevel", &AuthModule::GetPeerDataPermissionsLevel)
        .Field<std::vector<std::string>>(
            "ForbiddenUsernames",
            [](AuthModule& module, const std::vector<std::string>& names) { module.Config.ForbiddenUsernames = names; })
        .Field<std::vector<std::string>>("ForbiddenWordsInUsernames",
                                         [](AuthModule& module, const std::vector<std::string>& words) {
                                             // Replaces the whole list and keeps the words as
                                             // written. AuthModule looks for them in the
                                             // lower-cased name, so a word has to be in lower case
                                             // to match: "mod" refuses "Moderator", because that
                                             // name is compared as "moderator".
                                             module.Config.ForbiddenWordsInUsernames = words;
                                         })
        .Field<std::int32_t>("UsernameMaxChars",
                             [](AuthModule& module, std::int32_t value) { module.Config.UsernameMaxChars = value; })
        .Field<std::int32_t>("UsernameMinChars",
                             [](AuthModule& module, std::int32_t value) { module.Config.UsernameMinChars = value; })
        .Field("ActivationForm", &AuthModule::ActivationForm)
        .Field("PasswordResetCode", &AuthModule::PasswordResetCode);

    // The SMTP password is no scene field: it comes from the deployment's settings alone.
    ComponentRegistry::Register<SmtpMailer>("SmtpMailer")
        .Field("SmtpHost", &SmtpMailer::SmtpHost)
        .Field("SmtpPort", &SmtpMailer::SmtpPort)
        .Field("SmtpUsername", &SmtpMailer::SmtpUsername)
        .Field("EmailFrom", &SmtpMailer::EmailFrom)
        .Field("SenderDisplayName", &SmtpMailer::SenderDisplayName)
        .Field("SmtpTimeoutSeconds", &SmtpMailer::SmtpTimeoutSeconds);

    // Two registrations under separate names; a scene value for one component type does not touch
    // the other.
    RegisterChatModule<ChatModule>("ChatModule");
    RegisterChatModule<GameChatModule>("GameChatModule");

    // Registered by name alone: with no Field call, this chain offers a scene nothing to set on
    // the component.
    ComponentRegistry::Register<FileDbFactory>("FileDbFactory");
    ComponentRegistry::Register<MongoDbFactory>("MongoDbFactory")
        .Field("DefaultConnectionString", &MongoDbFactory::DefaultConnectionString)
        .Field("DatabaseName", &MongoDbFactory::DatabaseName);

    // Properties is the one entry here that needs a setter, since its texts are turned into a
    // factory object; the intervals and the permission level are stored directly.
    ComponentRegistry::Register<ProfilesModule>("ProfilesModule")
        .Field("UnloadProfileAfter", &ProfilesModule::UnloadProfileAfter)
        .Field("SaveProfileInterval", &ProfilesModule::SaveProfileInterval)
        .Field("ClientUpdateInterval", &ProfilesModule::ClientUpdateInterval)
        .Field("EditProfilePermissionLevel", &ProfilesModule::EditProfilePermissionLevel)
        .Field("IgnoreProfileMissmatchError", &ProfilesModule::IgnoreProfileMissmatchError)
        .Field<std::vector<std::string>>("Properties",
                                         [](ProfilesModule& module, const std::vector<std::string>& entries) {
                                             // Builds one factory from the complete list and puts
                                             // it in place of the module's former one. A second
                                             // call therefore does not add properties, it starts
                                             // over with the entries of that call.
                                             module.Factory = SceneProfileFactory(entries);
                                         });

    // Exposes just the permission level; other settings of the module cannot be set through this
    // registration.
    ComponentRegistry::Register<RoomsModule>("RoomsModule")
        .Field("RegisterRoomPermissionLevel", &RoomsModule::RegisterRoomPermissionLevel);

    // AllowedScenes is a name used by several components in this function. Each registration
    // points at its own class's member, so setting it on SpawnersModule leaves the list of
    // SpawnerBehaviour, VantricRoomConnector and SimpleAccessHandler as it was.
    ComponentRegistry::Register<SpawnersModule>("SpawnersModule")
        .Field("CreateSpawnerPermissionLevel", &SpawnersModule::CreateSpawnerPermissionLevel)
        .Field("QueueUpdateFrequency", &SpawnersModule::QueueUpdateFrequency)
        .Field("EnableClientSpawnRequests", &SpawnersModule::EnableClientSpawnRequests)
        .Field("AllowedScenes", &SpawnersModule::AllowedScenes)
        .Field<std::string>("LogLevel", [](SpawnersModule& module, const std::string& name) {
            // Unlike the other LogLevel setters in this function, this one hands the level
            // straight to the module's logger instead of storing it in a member.
            module.Logger().SetLogLevel(LogLevelNamed(name));
        });

    // The scene components of rooms and spawners, which every role's scenes may hold.
    ComponentRegistry::Register<SpawnerBehaviour>("SpawnerBehaviour")
        .Field("DefaultMachineIp", &SpawnerBehaviour::DefaultMachineIp)
        .Field("DefaultExePath", &SpawnerBehaviour::DefaultExePath)
        .Field("DefaultSpawnInBatchmode", &SpawnerBehaviour::DefaultSpawnInBatchmode)
        .Field("MaxSpawnedProcesses", &SpawnerBehaviour::MaxSpawnedProcesses)
        .Field("SpawnWebglServers", &SpawnerBehaviour::SpawnWebglServers)
        .Field("KillProcessesWhenSpawnerQuits", &SpawnerBehaviour::KillProcessesWhenSpawnerQuits)
        .Field("AllowedScenes", &SpawnerBehaviour::AllowedScenes)
        .Field<std::string>("LogLevel", [](SpawnerBehaviour& spawner,
                                           const std::string& name) { spawner.LogLevel = LogLevelNamed(name); })
        .Field<std::string>("SpawnControllerLogLevel", [](SpawnerBehaviour& spawner, const std::string& name) {
            // A second level beside LogLevel. The two setters write different members, so one can
            // be changed without the other, and an unknown name in one does not undo a value
            // already set in the other.
            spawner.SpawnControllerLogLevel = LogLevelNamed(name);
        });
    // The server port takes no fields, while the client port beside it exposes KeepAcrossLoads.
    ComponentRegistry::Register<GameServerPort>("GameServerPort");
    ComponentRegistry::Register<GameClientPort>("GameClientPort")
        .Field("KeepAcrossLoads", &GameClientPort::KeepAcrossLoads);
    // The switches are independent members here: this code checks no combination of them, and such
    // rules belong to the component that reads them.
    ComponentRegistry::Register<VantricServerStarter>("VantricServerStarter")
        .Field("WarnIfNoConnectionObject", &VantricServerStarter::WarnIfNoConnectionObject)
        .Field("AutoStartSpawned", &VantricServerStarter::AutoStartSpawned)
        .Field("AutoStartInEditor", &VantricServerStarter::AutoStartInEditor)
        .Field("StartServerAsHost", &VantricServerStarter::StartServerAsHost)
        .Field("AutoJoinRoom", &VantricServerStarter::AutoJoinRoom)
        .Field("StartMaster", &VantricServerStarter::StartMaster)
        .Field("EditorPort", &VantricServerStarter::EditorPort)
        .Field<std::string>("LogLevel", [](VantricServerStarter& starter, const std::string& name) {
            starter.LogLevel = LogLevelNamed(name);
        });
    // The chain ends with the setter for LogLevel because that value alone needs converting; the
    // room's other fields are written without a check at this point.
    ComponentRegistry::Register<VantricGameRoom>("VantricGameRoom")
        .Field("Name", &VantricGameRoom::Name)
        .Field("MaxPlayers", &VantricGameRoom::MaxPlayers)
        .Field("IsPublic", &VantricGameRoom::IsPublic)
        .Field("Password", &VantricGameRoom::Password)
        .Field("AllowUsersRequestAccess", &VantricGameRoom::AllowUsersRequestAccess)
        .Field("MapName", &VantricGameRoom::MapName)
        .Field("PublicIp", &VantricGameRoom::PublicIp)
        .Field("QuitAppIfDisconnected", &VantricGameRoom::QuitAppIfDisconnected)
        .Field<std::string>(
            "LogLevel", [](VantricGameRoom& room, const std::string& name) { room.LogLevel = LogLevelNamed(name); });
    // The scene fields are stored as given; whether a named scene exists is not tested here.
    ComponentRegistry::Register<VantricRoomConnector>("VantricRoomConnector")
        .Field("ConnectionTimeout", &VantricRoomConnector::ConnectionTimeout)
        .Field("SwitchScenesIfWrongScene", &VantricRoomConnector::SwitchScenesIfWrongScene)
        .Field("ConnectionFailedScene", &VantricRoomConnector::ConnectionFailedScene)
        .Field("DisconnectedScene", &VantricRoomConnector::DisconnectedScene)
        .Field("AllowedScenes", &VantricRoomConnector::AllowedScenes);
    // Holds two levels under different names, BootstrapperLogLevel and GlobalLogsLevel. Both go
    // through LogLevelNamed and accept the same spellings.
    ComponentRegistry::Register<SimpleBootstrapper>("SimpleBootstrapper")
        .Field<std::string>("BootstrapperLogLevel",
                            [](SimpleBootstrapper& bootstrapper, const std::string& name) {
                                bootstrapper.BootstrapperLogLevel = LogLevelNamed(name);
                            })
        .Field<std::string>("GlobalLogsLevel",
                            [](SimpleBootstrapper& bootstrapper, const std::string& name) {
                                bootstrapper.GlobalLogsLevel = LogLevelNamed(name);
                            })
        .Field("EnableSceneLoading", &SimpleBootstrapper::EnableSceneLoading)
        .Field("OnlyAfterConnected", &SimpleBootstrapper::OnlyAfterConnected);
    ComponentRegistry::Register<SimpleAccessHandler>("SimpleAccessHandler")
        .Field("LoadSceneIfFound", &SimpleAccessHandler::LoadSceneIfFound)
        .Field("AllowedScenes", &SimpleAccessHandler::AllowedScenes);
    // The timeouts and the switches are separate fields, and nothing here turns a timeout off when
    // its neighbouring switch is false.
    ComponentRegistry::Register<VantricGameTerminator>("VantricGameTerminator")
        .Field("FirstPlayerTimeoutSecs", &VantricGameTerminator::FirstPlayerTimeoutSecs)
        .Field("RoomRegistrationTimeoutSecs", &VantricGameTerminator::RoomRegistrationTimeoutSecs)
        .Field("TerminateEmptyOnIntervals", &VantricGameTerminator::TerminateEmptyOnIntervals)
        .Field("TerminateIfNotConnected", &VantricGameTerminator::TerminateIfNotConnected)
        .Field("TerminateWhenLastPlayerQuits", &VantricGameTerminator::TerminateWhenLastPlayerQuits);

    // Uses the same LogLevel setter as the chat modules, with the level kept in the module's own
    // member.
    ComponentRegistry::Register<LobbiesModule>("LobbiesModule")
        .Field("CreateLobbiesPermissionLevel", &LobbiesModule::CreateLobbiesPermissionLevel)
        .Field("DontAllowCreatingIfJoined", &LobbiesModule::DontAllowCreatingIfJoined)
        .Field("JoinedLobbiesLimit", &LobbiesModule::JoinedLobbiesLimit)
        .Field<std::string>("LogLevel", [](LobbiesModule& module, const std::string& level) {
            module.LogLevel = LogLevelNamed(level);
        });
    // These last three carry no Field calls, so a scene can name them as components but has no
    // values to give them through this function.
    ComponentRegistry::Register<DemoFactoriesSetup>("DemoFactoriesSetup");
    ComponentRegistry::Register<DemoPlayerProfiles>("DemoPlayerProfiles");
    ComponentRegistry::Register<MatchmakerModule>("MatchmakerModule");
}

}  // namespace zarvo
