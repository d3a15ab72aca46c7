/*
 * Moves whole profiles between memory and a document collection. Both public calls turn the
 * profile into finished JSON text on the calling thread and queue a closure with copies of what it
 * needs, so the worker reads neither the profile nor this object. A restore finds or creates the
 * document on the worker, then parses it and fills the profile in the callback. An update looks
 * the document up to learn its id and replaces it whole, or inserts one.
 */
#include "framework/master/stores/DocumentProfilesDb.hpp"

#include <nlohmann/json.hpp>

#include <charconv>

#include "engine/crypto/Base64.hpp"

namespace zarvo {
namespace {

using Json = nlohmann::ordered_json;
using Match = IDocumentBackend::Match;

// Text that is not valid UTF-8 would make dump throw; with the replace handler the bad bytes
// become U+FFFD, so such text is stored altered.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

StoreError Unreadable(const std::string& why) {
    return StoreError(StoreError::ErrorKind::Corrupt, "a stored profile cannot be read: " + why);
}

}  // namespace

DocumentProfilesDb::DocumentProfilesDb(std::shared_ptr<StoreWorker> worker, std::shared_ptr<IDocumentBackend> backend,
                                       std::string collection, DataForm form)
    : worker_(std::move(worker)), backend_(std::move(backend)), collection_(std::move(collection)), form_(form) {}

std::string DocumentProfilesDb::DataOf(const ObservableServerProfile& profile) const {
    // The result is a quoted JSON string, not bare base64, because Document parses it again.
    if (form_ == DataForm::Bytes) return Dump(Json(engine::crypto::Base64::Encode(profile.ToBytes())));
    Json data = Json::object();
    for (const auto& [key, text] : profile.ToStringsDictionary()) data[std::to_string(key)] = text;
    return Dump(data);
}

std::string DocumentProfilesDb::Document(const std::string& username, const std::string& data) const {
    Json json;
    json["Username"] = username;
    // Parsing nests the data as a JSON value instead of an escaped string: {"5":"12"} for user ann
    // gives {"Username":"ann","Data":{"5":"12"}}.
    json["Data"] = Json::parse(data);
    return Dump(json);
}

void DocumentProfilesDb::RestoreProfile(const ProfilePtr& profile, DoneCallback done) {
    const std::string username = profile->Username;
    const std::string document = Document(username, DataOf(*profile));
    worker_->Run<std::string>(
        [backend = backend_, collection = collection_, username, document] {
            if (const auto found = backend->FindOne(collection, "Username", Match::Exact, username)) return found->json;
            backend->Insert(collection, document);  // a new user's data starts as the profile is
            // The new document takes the same reading path below as a found one.
            return document;
        },
        [profile, form = form_, done = std::move(done)](StoreResult<std::string> result) {
            if (!result) {
                if (done) done(result.Error());
                return;
            }
            // With exceptions off, broken text gives a discarded value that is no object, so data
            // stays null and the checks below report it.
            const Json json = Json::parse(result.Value(), nullptr, false);
            const Json* data = json.is_object() && json.contains("Data") ? &json["Data"] : nullptr;
            try {
                if (form == DataForm::Bytes) {
                    const auto bytes = data && data->is_string()
                                           ? engine::crypto::Base64::Decode(data->get<std::string>())
                                           : std::nullopt;
                    if (!bytes) throw Unreadable("its data is no base64 text");
                    profile->FromBytes(*bytes);
                } else {
                    if (!data || !data->is_object()) throw Unreadable("its data is no map");
                    std::map<std::int16_t, std::string> texts;
                    for (const auto& [name, text] : data->items()) {
                        std::int16_t key = 0;
                        // The whole name must be a 16-bit decimal: "12" gives 12, while "12a"
                        // stops early, "40000" is out of range and an empty name does not parse.
                        const auto parsed = std::from_chars(name.data(), name.data() + name.size(), key);
                        if (parsed.ec != std::errc() || parsed.ptr != name.data() + name.size() || !text.is_string())
                            continue;  // not a property of this system: skipped
                        texts[key] = text.get<std::string>();
                    }
                    profile->FromStrings(texts);
                }
            } catch (const StoreError& error) {
                if (done) done(error);
                return;
            } catch (const std::exception& error) {
                // Errors raised while the profile reads the data are reported as Corrupt too.
                if (done) done(Unreadable(error.what()));
                return;
            }
            if (done) done({});
        });
}

void DocumentProfilesDb::UpdateProfile(const ProfilePtr& profile, DoneCallback done) {
    const std::string username = profile->Username;
    worker_->Run<void>(
        [backend = backend_, collection = collection_, username, document = Document(username, DataOf(*profile))] {
            if (const auto found = backend->FindOne(collection, "Username", Match::Exact, username)) {
                backend->Replace(collection, found->id, document);
            } else {
                // A user whose profile was never restored still gets a document.
                backend->Insert(collection, document);
            }
        },
        std::move(done));
}

}  // namespace zarvo
