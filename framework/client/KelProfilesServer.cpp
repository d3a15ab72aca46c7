/*
 * Loads profiles for a game server and sends their later changes back in timed batches. Filling
 * leads to Track, which subscribes to the profile; a change puts it into pending_ under its
 * connection and starts the timer, and SendBatches empties what it can. Timers and handlers reach
 * the client through a weak copy of self_, so they do nothing once it is destroyed.
 */
#include "framework/client/KelProfilesServer.hpp"

#include "framework/client/ModuleAnswers.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/wire/EndianBinaryWriter.hpp"

namespace zarvo {

// self_ is the only strong owner of this pointer, so weak copies expire together with the client.
KelProfilesServer::KelProfilesServer(std::shared_ptr<IClientSocket> connection)
    : KelBaseClient(std::move(connection)), self_(std::make_shared<KelProfilesServer*>(this)) {}

// Profiles are shared and may outlive the client, so its subscriptions are removed here.
KelProfilesServer::~KelProfilesServer() {
    for (auto& [name, filled] : profiles_) Release(filled);
}

void KelProfilesServer::Release(const Filled& filled) {
    filled.profile->ModifiedInServer.Unsubscribe(filled.modified);
    filled.profile->Disposed.Unsubscribe(filled.disposed);
}

KelProfilesServer::ProfilePtr KelProfilesServer::GetProfile(const std::string& username) const {
    const auto it = profiles_.find(username);
    return it == profiles_.end() ? nullptr : it->second.profile;
}

void KelProfilesServer::FillProfileValues(const ProfilePtr& profile, SuccessCallback callback) {
    FillProfileValues(profile, std::move(callback), Connection());
}

void KelProfilesServer::FillProfileValues(const ProfilePtr& profile, SuccessCallback callback,
                                          const std::shared_ptr<IClientSocket>& connection) {
    if (!connection || !connection->IsConnected()) return ModuleAnswers::Fail(callback, ModuleAnswers::kNotConnected);
    std::weak_ptr<KelProfilesServer*> self = self_;
    std::weak_ptr<IClientSocket> socket = connection;
    connection->SendMessage(
        KelOpCodes::ServerProfileRequest, std::string_view(profile->Username),
        ModuleAnswers::SuccessAnswer(std::move(callback), [self, profile, socket](const auto& response) {
            profile->FromBytes(response->AsBytes());
            profile->ClearUpdates();  // the filled values are the master's: nothing to send back
            // If the client or connection is gone, the profile keeps its filled values but is not
            // tracked.
            const auto client = self.lock();
            const auto live = socket.lock();
            if (client && live) (*client)->Track(profile, live);
        }));
}

void KelProfilesServer::Track(const ProfilePtr& profile, const std::shared_ptr<IClientSocket>& connection) {
    // A profile filled again (or another one of that user) replaces the earlier entry.
    if (const auto it = profiles_.find(profile->Username); it != profiles_.end()) Release(it->second);
    std::weak_ptr<KelProfilesServer*> self = self_;
    // Both tokens must be set before the entry is copied into the map, because Release later
    // unsubscribes with the stored ones.
    Filled filled{profile, connection};
    filled.modified = profile->ModifiedInServer.Subscribe([self](ObservableServerProfile& changed) {
        if (const auto client = self.lock()) (*client)->OnProfileModified(changed);
    });
    filled.disposed = profile->Disposed.Subscribe([self](ObservableServerProfile& disposed) {
        if (const auto client = self.lock()) (*client)->OnProfileDisposed(disposed);
    });
    profiles_[profile->Username] = filled;
}

void KelProfilesServer::OnProfileModified(ObservableServerProfile& changed) {
    const auto it = profiles_.find(changed.Username);
    // The name alone is not enough: another object of the same user may have replaced this one.
    if (it == profiles_.end() || it->second.profile.get() != &changed) return;
    const auto connection = it->second.connection.lock();
    if (!connection) return;
    // The raw pointer serves only as a map key; the connection is reached through the weak pointer
    // stored beside it.
    Pending& pending = pending_[connection.get()];
    pending.connection = connection;
    // The set keeps a profile once however often it changes, and its shared pointer keeps the
    // profile alive until the batch is sent, even if it is disposed meanwhile.
    pending.profiles.insert(it->second.profile);
    ScheduleBatch();
}

void KelProfilesServer::OnProfileDisposed(ObservableServerProfile& disposed) {
    const auto it = profiles_.find(disposed.Username);
    if (it == profiles_.end() || it->second.profile.get() != &disposed) return;
    Release(it->second);
    profiles_.erase(it);
}

void KelProfilesServer::ScheduleBatch() {
    // One timer serves all connections. With the default 0.1 seconds, changes at 0.00 and 0.04 go
    // out in the same batch.
    if (batchScheduled_) return;
    batchScheduled_ = true;
    std::weak_ptr<KelProfilesServer*> self = self_;
    STimer::AfterSeconds(ProfileUpdatesInterval, [self] {
        if (const auto client = self.lock()) (*client)->SendBatches();
    });
}

void KelProfilesServer::SendBatches() {
    // Cleared first, otherwise the ScheduleBatch call at the end would return without starting a
    // timer.
    batchScheduled_ = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        const auto connection = it->second.connection.lock();
        if (!connection) {
            it = pending_.erase(it);  // the connection is gone for good: its changes with it
            continue;
        }
        if (!connection->IsConnected()) {
            ++it;  // kept until the connection is back
            continue;
        }
        EndianBinaryWriter writer;
        // The body starts with the number of profiles; each then gives its user name, the byte
        // length of its updates and the updates themselves, so the reader knows where one ends.
        writer.Write(static_cast<std::int32_t>(it->second.profiles.size()));
        for (const ProfilePtr& profile : it->second.profiles) {
            writer.Write(std::string_view(profile->Username));
            const auto updates = profile->GetUpdates();
            writer.Write(static_cast<std::int32_t>(updates.size()));
            writer.Write(std::span<const std::uint8_t>(updates));
            // Cleared once written, so the next batch holds only newer changes.
            profile->ClearUpdates();
        }
        connection->SendMessage(KelOpCodes::UpdateServerProfile, writer.TakeBytes());
        it = pending_.erase(it);
    }
    if (!pending_.empty()) ScheduleBatch();
}

}  // namespace zarvo
