#include "framework/master/RegisterMasterComponents.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/accounts/SmtpMailer.hpp"
#include "framework/master/chat/GameChatModule.hpp"
#include "framework/master/filedb/FileDbFactory.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/master/matchmaker/MatchmakerModule.hpp"
#include "framework/master/mongodb/MongoDbFactory.hpp"
#include "framework/master/profiles/SceneProfileFactory.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"

namespace zarvo {
namespace {

LogLevel LogLevelNamed(const std::string& name) {
    for (int i = 0; i <= static_cast<int>(LogLevel::Off); ++i) {
        const auto level = static_cast<LogLevel>(i);
        if (LogLevelName(level) == name) return level;
    }
    throw std::invalid_argument("'" + name + "' is not a log level (All, Trace, Debug, Info, Warn, Error, Fatal, "
                                "Global, Off)");
}

// "KEY=LEVEL" entries; a malformed one refuses the scene.
std::vector<ServerBehaviour::PermissionEntry> PermissionEntries(const std::vector<std::string>& texts) {
    std::vector<ServerBehaviour::PermissionEntry> entries;
    for (const auto& text : texts) {
        auto entry = ServerBehaviour::PermissionEntry::Parse(text);
        if (!entry) throw std::invalid_argument("a permission entry is written KEY=LEVEL");
        entries.push_back(std::move(*entry));
    }
    return entries;
}

template <class Module>
void RegisterChatModule(const char* name) {
    engine::ComponentRegistry::Register<Module>(name)
        .Field("UseAuthModule", &Module::UseAuthModule)
        .Field("ForbiddenWordsInChNames", &Module::ForbiddenWordsInChNames)
        .Field("SetFirstChannelAsLocal", &Module::SetFirstChannelAsLocal)
        .Field("SetLastChannelAsLocal", &Module::SetLastChannelAsLocal)
        .Field("AllowUsernamePicking", &Module::AllowUsernamePicking)
        .Field("MinChannelNameLength", &Module::MinChannelNameLength)
        .Field("MaxChannelNameLength", &Module::MaxChannelNameLength)
        .Field("MaxChannels", &Module::MaxChannels)
        .Field("MaxMessageLength", &Module::MaxMessageLength)
        .template Field<std::string>("LogLevel",
                                     [](Module& module, const std::string& level) { module.LogLevel = LogLevelNamed(level); });
}

}  // namespace

void RegisterMasterComponents() {
    using engine::ComponentRegistry;

    ComponentRegistry::Register<MasterServerBehaviour>("MasterServerBehaviour")
        .Field("LookForModules", &MasterServerBehaviour::LookForModules)
        .Field("LookInChildrenOnly", &MasterServerBehaviour::LookInChildrenOnly)
        .Field<std::vector<std::string>>("Permissions",
                                         [](MasterServerBehaviour& host, const std::vector<std::string>& texts) {
                                             host.Permissions = PermissionEntries(texts);
                                         })
        .Field("InternalServerErrorMessage", &MasterServerBehaviour::InternalServerErrorMessage)
        .Field("Port", &MasterServerBehaviour::Port)
        .Field<std::string>("LogLevel", [](MasterServerBehaviour& host, const std::string& name) {
            host.LogLevel = LogLevelNamed(name);
        });

    ComponentRegistry::Register<AuthModule>("AuthModule")
        .Field("EnableGuestLogin", &AuthModule::EnableGuestLogin)
        .Field("GuestPrefix", &AuthModule::GuestPrefix)
        .Field("GetPeerDataPermissionsLevel", &AuthModule::GetPeerDataPermissionsLevel)
        .Field<std::vector<std::string>>("ForbiddenUsernames",
                                         [](AuthModule& module, const std::vector<std::string>& names) {
                                             module.Config.ForbiddenUsernames = names;
                                         })
        .Field<std::vector<std::string>>("ForbiddenWordsInUsernames",
                                         [](AuthModule& module, const std::vector<std::string>& words) {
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

    RegisterChatModule<ChatModule>("ChatModule");
    RegisterChatModule<GameChatModule>("GameChatModule");

    ComponentRegistry::Register<FileDbFactory>("FileDbFactory");
    ComponentRegistry::Register<MongoDbFactory>("MongoDbFactory")
        .Field("DefaultConnectionString", &MongoDbFactory::DefaultConnectionString)
        .Field("DatabaseName", &MongoDbFactory::DatabaseName);

    ComponentRegistry::Register<ProfilesModule>("ProfilesModule")
        .Field("UnloadProfileAfter", &ProfilesModule::UnloadProfileAfter)
        .Field("SaveProfileInterval", &ProfilesModule::SaveProfileInterval)
        .Field("ClientUpdateInterval", &ProfilesModule::ClientUpdateInterval)
        .Field("EditProfilePermissionLevel", &ProfilesModule::EditProfilePermissionLevel)
        .Field("IgnoreProfileMissmatchError", &ProfilesModule::IgnoreProfileMissmatchError)
        .Field<std::vector<std::string>>("Properties",
                                         [](ProfilesModule& module, const std::vector<std::string>& entries) {
                                             module.Factory = SceneProfileFactory(entries);
                                         });

    ComponentRegistry::Register<LobbiesModule>("LobbiesModule")
        .Field("CreateLobbiesPermissionLevel", &LobbiesModule::CreateLobbiesPermissionLevel)
        .Field("DontAllowCreatingIfJoined", &LobbiesModule::DontAllowCreatingIfJoined)
        .Field("JoinedLobbiesLimit", &LobbiesModule::JoinedLobbiesLimit)
        .Field<std::string>("LogLevel",
                            [](LobbiesModule& module, const std::string& level) { module.LogLevel = LogLevelNamed(level); });
    ComponentRegistry::Register<MatchmakerModule>("MatchmakerModule");
}

}  // namespace zarvo
