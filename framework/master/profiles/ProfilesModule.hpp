#pragma once
// The master's profiles: every logged-in user has a profile of observable properties,
// built by ProfileFactory, restored from the profile store at its first log-in (guests
// start from the factory's defaults every time and are never saved), saved
// SaveProfileInterval seconds after a change, pushed to the user's client as batched
// updates (32071, reliable and in sequence), read (32069) and changed (32070) by game
// servers, and dropped from memory UnloadProfileAfter seconds after the client's
// disconnection unless the user logged in again meanwhile. Every change within one
// waiting time rides on the save and the push already scheduled.
//
// Reading and changing another user's profile needs EditProfilePermissionLevel, at least
// 1 (a plain client has 0); a lower setting is raised to 1 with a warning. A user who logs
// in again while the profile is loaded keeps its values (it is not restored again). A
// client's 32068 that comes while the profile is being restored is answered once it is.
//
// The store is the IProfilesDatabase of Kel::Server().DbAccessors at initialisation.
// Main loop only; the waits are timer callbacks (STimer).
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/master/accounts/IUserExtension.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "framework/master/profiles/IProfilesDatabase.hpp"
#include "framework/master/profiles/ProfileExtension.hpp"

namespace zarvo {

class AuthModule;
class QzLogger;

class ProfilesModule : public ServerModuleBehaviour {
public:
    using ProfilePtr = std::shared_ptr<ObservableServerProfile>;
    using ProfileFactory = std::function<ProfilePtr(const std::string& username, const std::shared_ptr<IPeer>& peer)>;

    float UnloadProfileAfter = 20;
    float SaveProfileInterval = 1;
    float ClientUpdateInterval = 0;
    std::int32_t EditProfilePermissionLevel = 1;
    std::shared_ptr<IProfilesDatabase> Database;
    bool IgnoreProfileMissmatchError = false;
    ProfileFactory Factory;

    void Awake() override;
    void Initialize(IServer& server) override;

    // The loaded profile of that user name (exact), or null.
    ProfilePtr GetProfile(const std::string& username) const;
    std::size_t LoadedCount() const { return profiles_.size(); }

    virtual ProfilePtr CreateProfile(const std::string& username, const std::shared_ptr<IPeer>& peer);
    virtual bool HasPermissionToEditProfiles(const std::shared_ptr<IPeer>& peer) const;

protected:
    using Message = std::shared_ptr<IIncommingMessage>;

    virtual void HandleProfileUpdates(const Message& message, const std::vector<std::uint8_t>& batch);
    virtual void HandleClientProfileRequest(const Message& message, const std::int32_t& propertyCount);
    virtual void HandleGameServerProfileRequest(const Message& message, const std::string& username);

    void OnDestroy() override;

private:
    struct Loaded {
        ProfilePtr profile;
        engine::Event<ObservableServerProfile&>::Token changed = 0;
        bool restoring = false;
        std::vector<std::pair<Message, std::int32_t>> waiting;  // client requests during the restore
    };

    void OnLoggedIn(const std::shared_ptr<IUserExtension>& user);
    void FinishRestore(const std::string& username, const StoreResult<>& result);
    void OnProfileChanged(ObservableServerProfile& profile);
    void OnPeerPlayerDisconnected(const std::shared_ptr<IPeer>& peer);
    void SendClientUpdates(const ProfilePtr& profile);
    void Save(const ProfilePtr& profile);
    void AnswerClient(const Message& message, std::int32_t propertyCount, ObservableServerProfile& profile);

    QzLogger* logger_ = nullptr;
    AuthModule* auth_ = nullptr;
    std::unordered_map<std::string, Loaded> profiles_;
    std::set<std::string> debouncedSaves_;
    std::set<std::string> debouncedClientUpdates_;
    std::unordered_map<const IPeer*, std::pair<std::weak_ptr<IPeer>, IPeer::PeerEvent::Token>> watches_;
    engine::Event<std::shared_ptr<IUserExtension>>::Token loggedInToken_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace zarvo
