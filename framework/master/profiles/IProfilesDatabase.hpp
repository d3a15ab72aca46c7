#pragma once
// The profile store of the profiles module. Like the account store, each operation calls
// its done callback once, later, on the main loop, in the order of the calls; the slow
// work runs off the main loop on a copy of the profile's data taken at the call, and a
// failure reaches done as a StoreError. The profile itself is touched on the main loop
// only (RestoreProfile fills it just before done runs).
#include <functional>
#include <memory>

#include "framework/master/accounts/StoreResult.hpp"
#include "framework/profiles/ObservableServerProfile.hpp"

namespace zarvo {

class IProfilesDatabase {
public:
    using ProfilePtr = std::shared_ptr<ObservableServerProfile>;
    using DoneCallback = std::function<void(StoreResult<>)>;

    virtual ~IProfilesDatabase() = default;

    // Fills the profile's values from the data stored under its Username; when nothing is
    // stored, first stores the profile as it is (a new user's data starts from the
    // factory's defaults).
    virtual void RestoreProfile(const ProfilePtr& profile, DoneCallback done) = 0;
    // Stores the profile's current data under its Username, making the record when missing.
    virtual void UpdateProfile(const ProfilePtr& profile, DoneCallback done) = 0;
};

}  // namespace zarvo
