/*
 * Installs a factory on the profiles module, which calls it at a log-in whose user has no loaded
 * profile.
 */
#include "framework/master/profiles/DemoPlayerProfiles.hpp"

#include "framework/logging/LogManager.hpp"
#include "framework/master/host/IServer.hpp"
#include "framework/master/profiles/ProfilesModule.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"

namespace zarvo {

DemoPlayerProfiles::DemoPlayerProfiles() { AddOptionalDependency<ProfilesModule>(); }

void DemoPlayerProfiles::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    auto* profiles = server.GetModule<ProfilesModule>();
    if (!profiles) return;
    // This replaces a factory set earlier. The lambda captures nothing, so it does not depend on
    // this component staying alive.
    profiles->Factory = [](const std::string& username, const std::shared_ptr<IPeer>& peer) {
        return CreateProfileInServer(username, peer);
    };
    LogManager::GetLogger("DemoPlayerProfiles").Warn("Created Demo profile factory");
}

std::shared_ptr<ObservableServerProfile> DemoPlayerProfiles::CreateProfileInServer(
    const std::string& username, const std::shared_ptr<IPeer>& peer) {
    auto profile = std::make_shared<ObservableServerProfile>(username, peer);
    // The module compares the client's property count with this profile's, here 2, so a property
    // added here must be added on the client too.
    profile->AddProperty<ObservableInt>(CoinsKey, 10);
    profile->AddProperty<ObservableString>(WeaponKey, "Carrot");
    return profile;
}

}  // namespace zarvo
