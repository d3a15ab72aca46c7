#pragma once
// A game server's copies of players' profiles: FillProfileValues fills one from the master
// (32069); afterwards its changes go back to the master in batches (32070), at most one
// per ProfileUpdatesInterval seconds and connection. A profile's changes belong to the
// connection it was filled on; while that connection is down they are kept and go out
// once it is back. A disposed profile is forgotten. Main loop only.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "framework/client/KelBaseClient.hpp"
#include "framework/messages/SuccessCallback.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"

namespace zarvo {

class KelProfilesServer : public KelBaseClient {
public:
    using ProfilePtr = std::shared_ptr<ObservableServerProfile>;

    explicit KelProfilesServer(std::shared_ptr<IClientSocket> connection);
    ~KelProfilesServer() override;

    float ProfileUpdatesInterval = 0.1f;

    void FillProfileValues(const ProfilePtr& profile, SuccessCallback callback);
    void FillProfileValues(const ProfilePtr& profile, SuccessCallback callback,
                           const std::shared_ptr<IClientSocket>& connection);

    // The filled profile of that user name, or null.
    ProfilePtr GetProfile(const std::string& username) const;

private:
    struct Filled {
        ProfilePtr profile;
        std::weak_ptr<IClientSocket> connection;
        engine::Event<ObservableServerProfile&>::Token modified = 0, disposed = 0;
    };
    // Removes this client's handlers from the profile.
    static void Release(const Filled& filled);
    // Changed profiles of one connection, waiting for the next batch.
    struct Pending {
        std::weak_ptr<IClientSocket> connection;
        std::set<ProfilePtr> profiles;
    };

    void Track(const ProfilePtr& profile, const std::shared_ptr<IClientSocket>& connection);
    void OnProfileModified(ObservableServerProfile& profile);
    void OnProfileDisposed(ObservableServerProfile& profile);
    // Sends what is pending on every connection that is up; runs again while anything waits.
    void SendBatches();
    void ScheduleBatch();

    std::map<std::string, Filled> profiles_;
    std::map<const IClientSocket*, Pending> pending_;
    bool batchScheduled_ = false;
    std::shared_ptr<KelProfilesServer*> self_;
};

}  // namespace zarvo
