#pragma once
// The profile store in "profiles.db": collection "profiles", one document per user name
// (unique, exact) with the whole profile's bytes.
#include <filesystem>

#include "framework/master/stores/DocumentProfilesDb.hpp"

namespace zarvo {

class ProfilesDatabaseFile final : public DocumentProfilesDb {
public:
    // Opens (or makes) the file on the worker and waits for it; raises StoreError when
    // it cannot.
    ProfilesDatabaseFile(std::shared_ptr<StoreWorker> worker, const std::filesystem::path& file);
};

}  // namespace zarvo
