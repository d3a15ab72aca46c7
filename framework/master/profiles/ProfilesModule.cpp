/*
 * Keeps one entry per user name in profiles_ and takes it through log-in, restore, change and
 * unload. A log-in creates the profile and either finishes at once or waits for the store; only
 * then does the module listen to the profile's changes. A change starts a save timer and a push
 * timer, unless one of that kind is already pending for the name. Timers, events and restore
 * callbacks that lead back into this object hold alive_ weakly and do nothing once OnDestroy has
 * reset it.
 */
#include "framework/master/profiles/ProfilesModule.hpp"

#include <algorithm>

#include "framework/hub/Kel.hpp"
#include "framework/hub/KelServer.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/logging/QzLogger.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/host/PeerSecurityExtension.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/messages/MessageHelper.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/SerializationError.hpp"

namespace zarvo {
namespace {

constexpr const char* kPermissionRefusal = "Invalid permission level";

}  // namespace

void ProfilesModule::Awake() {
    if (DestroyIfExists()) return;
    logger_ = &LogManager::GetLogger("ProfilesModule");
    AddOptionalDependency<AuthModule>();
}

void ProfilesModule::Initialize(IServer& server) {
    ServerModuleBehaviour::Initialize(server);
    // The logger is fetched here when Awake has not set it, because the code below uses it without
    // a null check.
    if (logger_ == nullptr) logger_ = &LogManager::GetLogger("ProfilesModule");
    if (EditProfilePermissionLevel < 1) {
        logger_->Warn("EditProfilePermissionLevel " + std::to_string(EditProfilePermissionLevel) +
                      " would let every client read and change any profile: 1 is used");
        EditProfilePermissionLevel = 1;
    }
    // A Database set beforehand is kept. With no store at all the module still runs: a log-in
    // skips the restore and Save returns early.
    if (!Database) Database = Kel::Server().DbAccessors.GetAccessor<IProfilesDatabase>();
    if (!Database) logger_->Error("Profiles database implementation was not found");

    server.SetHandler(Bind<KelOpCodes::ClientProfileRequest>(&ProfilesModule::HandleClientProfileRequest));
    auth_ = server.GetModule<AuthModule>();
    // Log-ins are what fills profiles_, so without an AuthModule no profile is ever loaded and
    // requests for one fail.
    if (auth_ != nullptr) {
        std::weak_ptr<char> alive = alive_;
        loggedInToken_ = auth_->LoggedIn.Subscribe([this, alive](std::shared_ptr<IUserExtension> user) {
            if (!alive.expired()) OnLoggedIn(user);
        });
    }
    // The level is passed by address, so it points at the member already raised above and not at a
    // copy. The handlers bound with it do no permission check of their own.
    const RequiredLevel level{&EditProfilePermissionLevel, kPermissionRefusal};
    server.SetHandler(Bind<KelOpCodes::ServerProfileRequest>(&ProfilesModule::HandleGameServerProfileRequest, level));
    server.SetHandler(Bind<KelOpCodes::UpdateServerProfile>(&ProfilesModule::HandleProfileUpdates, level));
}

// Pending timers and restores are not cancelled here; resetting alive_ is what turns them into
// no-ops. A watched peer that no longer exists needs no unsubscribing, hence the lock.
void ProfilesModule::OnDestroy() {
    if (auth_ != nullptr && loggedInToken_ != 0) auth_->LoggedIn.Unsubscribe(loggedInToken_);
    for (auto& [peer, watch] : watches_)
        if (auto live = watch.first.lock()) live->Disconnected().Unsubscribe(watch.second);
    watches_.clear();
    for (auto& [name, loaded] : profiles_) loaded.profile->ModifiedInServer.Unsubscribe(loaded.changed);
    profiles_.clear();
    alive_.reset();
    ServerModuleBehaviour::OnDestroy();
}

// Uses find and not operator[], so asking for an unknown name does not create an empty entry.
ProfilesModule::ProfilePtr ProfilesModule::GetProfile(const std::string& username) const {
    const auto it = profiles_.find(username);
    return it == profiles_.end() ? nullptr : it->second.profile;
}

// A missing factory and one that returns null both end in a profile without properties. ClientPeer
// is set afterwards for every profile, so a factory may ignore its peer argument.
ProfilesModule::ProfilePtr ProfilesModule::CreateProfile(const std::string& username,
                                                         const std::shared_ptr<IPeer>& peer) {
    ProfilePtr profile = Factory ? Factory(username, peer) : nullptr;
    if (!profile) profile = std::make_shared<ObservableServerProfile>(username);
    profile->ClientPeer = peer;
    return profile;
}

// A null peer, or one without a PeerSecurityExtension, is refused; a level equal to the setting is
// enough.
bool ProfilesModule::HasPermissionToEditProfiles(const std::shared_ptr<IPeer>& peer) const {
    const auto security = peer ? peer->GetExtension<PeerSecurityExtension>() : nullptr;
    return security && security->PermissionLevel >= EditProfilePermissionLevel;
}

// ---- Log-in and disconnection ----

void ProfilesModule::OnLoggedIn(const std::shared_ptr<IUserExtension>& user) {
    const auto peer = user->Peer();
    if (!peer) return;
    const std::string username = user->Username();
    // One watch per connection: a second log-in on the same peer must not subscribe again, or its
    // disconnection would be handled twice. The key is a raw address, so the entry is erased at
    // the disconnection and a later peer at that address gets its own watch.
    if (!watches_.contains(peer.get())) {
        std::weak_ptr<char> alive = alive_;
        const auto token = peer->Disconnected().Subscribe([this, alive](std::shared_ptr<IPeer> gone) {
            if (!alive.expired()) OnPeerPlayerDisconnected(gone);
        });
        watches_[peer.get()] = {peer, token};
    }
    // Attached with a null profile first; both paths below fill in Profile on this same extension.
    peer->AddExtension<ProfileExtension>(std::make_shared<ProfileExtension>(ProfileExtension{username, nullptr, peer}));

    // An entry whose restore is still running also ends here, so no second restore starts and the
    // client's requests wait for the first one.
    if (auto it = profiles_.find(username); it != profiles_.end()) {
        // Logged in again before the profile was unloaded: it keeps its newer values.
        it->second.profile->ClientPeer = peer;
        peer->GetExtension<ProfileExtension>()->Profile = it->second.profile;
        return;
    }
    Loaded& loaded = profiles_[username];
    loaded.profile = CreateProfile(username, peer);
    peer->GetExtension<ProfileExtension>()->Profile = loaded.profile;
    const auto& account = user->AccountData();
    const bool guest = account && account->IsGuest();
    if (guest || !Database) {
        // Saving can only be turned off here, not on: a guest gives true && false = false, while a
        // factory that already set false keeps it for every user.
        loaded.profile->ShouldBeSavedToDatabase = loaded.profile->ShouldBeSavedToDatabase && !guest;
        return FinishRestore(username, StoreResult<>());
    }
    // Set before the store is called, so that a client request arriving from now on is queued and
    // does not get the factory's defaults.
    loaded.restoring = true;
    std::weak_ptr<char> alive = alive_;
    // The callback carries the name and not a reference to the entry, which may have been unloaded
    // by the time the store answers; FinishRestore looks it up again.
    Database->RestoreProfile(loaded.profile, [this, alive, username](StoreResult<> result) {
        if (!alive.expired()) FinishRestore(username, result);
    });
}

// The common end of every first log-in, with or without a store. A failed restore still gives the
// user a working profile, built from the defaults.
void ProfilesModule::FinishRestore(const std::string& username, const StoreResult<>& result) {
    const auto it = profiles_.find(username);
    if (it == profiles_.end()) return;
    Loaded& loaded = it->second;
    loaded.restoring = false;
    if (!result) {
        logger_->Error("The profile of '" + username + "' could not be restored: " + result.Error().what());
        // Saving the defaults over the stored data would lose it: this profile is not saved.
        loaded.profile->ShouldBeSavedToDatabase = false;
    }
    // What the restore changed is the stored state: nothing to save or push.
    loaded.profile->ClearUpdates();
    loaded.profile->UnsavedProperties.clear();
    // A token of 0 marks an entry that is not subscribed yet. Subscribing this late keeps the
    // values written by the restore from scheduling a save or a push.
    if (loaded.changed == 0) {
        std::weak_ptr<char> alive = alive_;
        loaded.changed = loaded.profile->ModifiedInServer.Subscribe([this, alive](ObservableServerProfile& profile) {
            if (!alive.expired()) OnProfileChanged(profile);
        });
    }
    // The requests are moved out and the profile is held by its own pointer, so the loop no longer
    // depends on the map entry while it sends answers.
    auto waiting = std::move(loaded.waiting);
    loaded.waiting.clear();
    const ProfilePtr profile = loaded.profile;
    for (auto& [message, count] : waiting) AnswerClient(message, count, *profile);
}

void ProfilesModule::OnPeerPlayerDisconnected(const std::shared_ptr<IPeer>& peer) {
    if (const auto watch = watches_.find(peer.get()); watch != watches_.end()) {
        peer->Disconnected().Unsubscribe(watch->second.second);
        watches_.erase(watch);
    }
    const auto extension = peer->GetExtension<ProfileExtension>();
    if (!extension) return;
    const std::string username = extension->Username;
    std::weak_ptr<char> alive = alive_;
    // Whether to unload is decided when the timer fires, not now. With 20 seconds, a user who
    // leaves at 0 and returns at 12 is found logged in at 20 and keeps the profile; the next
    // disconnection starts a wait of its own.
    STimer::AfterSeconds(UnloadProfileAfter, [this, alive, username] {
        if (alive.expired()) return;
        if (auth_ != nullptr && auth_->IsUserLoggedIn(username)) return;
        const auto it = profiles_.find(username);
        if (it == profiles_.end()) return;
        // Logged in again on another connection, which the profile pushes to now.
        const auto current = it->second.profile->ClientPeer.lock();
        if (current && current->IsConnected()) return;
        // Others may still hold this profile through a shared_ptr; from here on its changes no
        // longer reach the module.
        it->second.profile->ModifiedInServer.Unsubscribe(it->second.changed);
        profiles_.erase(it);  // a save that is pending keeps the profile until it ran
    });
}

// ---- Changes ----

void ProfilesModule::OnProfileChanged(ObservableServerProfile& changed) {
    const std::string username = changed.Username;
    const ProfilePtr profile = GetProfile(username);
    // The address is compared as well as the name: an older profile object must not schedule work
    // for the one that replaced it. The shared_ptr found here is what keeps the profile alive in
    // the timers.
    if (!profile || profile.get() != &changed) return;
    std::weak_ptr<char> alive = alive_;
    // insert reports false while a save is pending. With an interval of 1, a change at 0 schedules
    // the save for 1 and a change at 0.4 adds no timer, because Save reads the values of that
    // moment. The flag is tested first, so an unsaved profile never enters the set.
    if (profile->ShouldBeSavedToDatabase && debouncedSaves_.insert(username).second) {
        STimer::AfterSeconds(SaveProfileInterval, [this, alive, profile] {
            if (!alive.expired()) Save(profile);
        });
    }
    if (debouncedClientUpdates_.insert(username).second) {
        // Waits up to 0.01 count as none, so the default 0 gives 0.0 and 0.5 stays 0.5. Even then
        // the push goes through the timer and not straight from the change.
        const double wait = ClientUpdateInterval <= 0.01f ? 0.0 : ClientUpdateInterval;
        STimer::AfterSeconds(wait, [this, alive, profile] {
            if (!alive.expired()) SendClientUpdates(profile);
        });
    }
}

// The name leaves the set first, even without a store, so the next change can schedule a new save.
// The callback holds the logger and the name and not this, so a failure is still logged when the
// module is gone.
void ProfilesModule::Save(const ProfilePtr& profile) {
    debouncedSaves_.erase(profile->Username);
    if (!Database) return;
    const std::string username = profile->Username;
    QzLogger* logger = logger_;
    Database->UpdateProfile(profile, [logger, username](StoreResult<> result) {
        if (!result) logger->Error("The profile of '" + username + "' was not saved: " + result.Error().what());
    });
    // The store took its copy of the data during the call, so the marks can go now; a change made
    // while the write runs is marked anew.
    profile->UnsavedProperties.clear();
}

void ProfilesModule::SendClientUpdates(const ProfilePtr& profile) {
    debouncedClientUpdates_.erase(profile->Username);
    const auto peer = profile->ClientPeer.lock();
    if (peer && peer->IsConnected()) {
        auto message = MessageHelper::Create(KelOpCodes::UpdateClientProfile, profile->GetUpdates());
        peer->SendMessage(*message, DeliveryMethod::ReliableSequenced);
    }
    // Cleared even when no client is connected: one that comes later asks for the whole profile
    // and needs no old updates.
    profile->ClearUpdates();
}

// ---- Requests ----

void ProfilesModule::AnswerClient(const Message& message, std::int32_t propertyCount,
                                  ObservableServerProfile& profile) {
    // From here on the updates are pushed to the connection that asked.
    profile.ClientPeer = message->Peer();
    // A differing count, such as 3 asked against 2 built, is only logged; the client still gets
    // the whole profile.
    if (!IgnoreProfileMissmatchError && propertyCount != profile.PropertyCount()) {
        logger_->Error("Client requested a profile with " + std::to_string(propertyCount) +
                       " properties, but server constructed a profile with " + std::to_string(profile.PropertyCount()) +
                       ". Make sure that you've changed the profile factory on the ProfilesModule");
    }
    message->Respond(profile.ToBytes(), ResponseStatus::Success);
}

void ProfilesModule::HandleClientProfileRequest(const Message& message, const std::int32_t& propertyCount) {
    const auto extension = message->Peer()->GetExtension<ProfileExtension>();
    const auto it = extension ? profiles_.find(extension->Username) : profiles_.end();
    // A peer without the extension has it at end(), so the first test shields the access to
    // extension->Profile. The second refuses a connection whose profile was unloaded and has since
    // been replaced by another object.
    if (it == profiles_.end() || it->second.profile != extension->Profile)
        return message->Respond("Profile not found", ResponseStatus::Failed);
    if (it->second.restoring) {
        it->second.waiting.emplace_back(message, propertyCount);
        return;
    }
    AnswerClient(message, propertyCount, *it->second.profile);
}

// Unlike a client, a game server is not queued during a restore but gets a failure at once, so it
// does not read defaults as the user's data.
void ProfilesModule::HandleGameServerProfileRequest(const Message& message, const std::string& username) {
    const auto it = profiles_.find(username);
    if (it == profiles_.end() || it->second.restoring) return message->Respond(ResponseStatus::Failed);
    message->Respond(it->second.profile->ToBytes(), ResponseStatus::Success);
}

void ProfilesModule::HandleProfileUpdates(const Message&, const std::vector<std::uint8_t>& batch) {
    EndianBinaryReader reader(batch);
    try {
        // Per profile at least a 2-byte name length and a 4-byte block length.
        const std::int32_t count = reader.ReadCount(6);
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string username = reader.ReadString();
            const std::int32_t length = reader.ReadInt32();
            // Checked before the span is taken: a length of 10 with 7 bytes left ends the whole
            // batch, since the start of the next entry is then unknown.
            if (length < 0 || static_cast<std::size_t>(length) > reader.Remaining())
                throw SerializationError("an update block of " + std::to_string(length) + " bytes with " +
                                         std::to_string(reader.Remaining()) + " left");
            // Taking the block out moves the reader to the next entry whatever the block holds.
            // That is why an unknown name can be skipped and a block that fails to apply costs
            // only its own profile.
            const auto block = reader.ReadSpan(static_cast<std::size_t>(length));
            const ProfilePtr profile = GetProfile(username);
            if (!profile) continue;  // not loaded here: skipped without a word
            try {
                profile->ApplyUpdates(block);
                logger_->Debug("Profile of " + username + " updated by a game server");
            } catch (const std::exception& error) {
                Logs::Error(std::string("Error while trying to handle profile updates from master server: ") +
                            error.what());
            }
        }
    } catch (const std::exception& error) {
        // The batch's framing is broken: nothing after this point can be trusted.
        Logs::Error(std::string("Error while trying to handle profile updates from master server: ") + error.what());
    }
}

}  // namespace zarvo
