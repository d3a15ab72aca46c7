#pragma once
// The profile store over a document database: one document per user name,
// {"Username", "Data"}, where Data is the whole profile either as bytes (base64 text of
// the profile's whole form; the file store) or as a map from the property key in decimal
// to the property's text form (the MongoDB store). Work runs on the store's worker on the
// profile's data as it was at the call; RestoreProfile fills the profile on the main loop
// just before done. A stored profile that cannot be read is reported to done (kind
// Corrupt) and the profile keeps its values.
#include <memory>
#include <string>

#include "framework/master/profiles/IProfilesDatabase.hpp"
#include "framework/master/stores/IDocumentBackend.hpp"
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class DocumentProfilesDb : public IProfilesDatabase {
public:
    enum class DataForm { Bytes, Strings };

    DocumentProfilesDb(std::shared_ptr<StoreWorker> worker, std::shared_ptr<IDocumentBackend> backend,
                       std::string collection, DataForm form);

    void RestoreProfile(const ProfilePtr& profile, DoneCallback done) override;
    void UpdateProfile(const ProfilePtr& profile, DoneCallback done) override;

private:
    // The profile's data as the document keeps it (the JSON value of "Data").
    std::string DataOf(const ObservableServerProfile& profile) const;
    std::string Document(const std::string& username, const std::string& data) const;

    std::shared_ptr<StoreWorker> worker_;
    std::shared_ptr<IDocumentBackend> backend_;
    std::string collection_;
    DataForm form_;
};

}  // namespace zarvo
