#pragma once
// The profile store in a MongoDB database: collection "profiles", one document per user
// name (unique, exact), its Data a map from the property key in decimal to the property's
// text form.
#include <string>

#include "framework/master/stores/DocumentProfilesDb.hpp"

namespace zarvo {

class ProfilesDbMongo final : public DocumentProfilesDb {
public:
    ProfilesDbMongo(std::shared_ptr<StoreWorker> worker, const std::string& connectionString,
                    const std::string& database);
};

}  // namespace zarvo
