/*
 * Translates the document stores' backend interface into calls on one DocumentDb. Each database
 * result passes through Check or Checked, so callers see failures as StoreError and not as status
 * values. Row ids are integers in the database and decimal text in the interface, converted on the
 * way in and out.
 */
#include "framework/master/filedb/FileDbBackend.hpp"

#include "framework/master/accounts/StoreError.hpp"

namespace zarvo {
namespace {

using engine::docdb::DocumentDb;

// Any rule other than Folded becomes Exact. Lookups and indexes share this mapping, so both use
// the same notion of equality.
engine::docdb::Match Rule(IDocumentBackend::Match match) {
    return match == IDocumentBackend::Match::Folded ? engine::docdb::Match::Folded : engine::docdb::Match::Exact;
}

void Check(const engine::sql::Status& status) {
    if (!status) throw StoreError(status.Kind(), status.Message());
}

// Takes the result by value so that the value can be moved out to the caller.
template <class T>
T Checked(engine::sql::Result<T> result) {
    if (!result) throw StoreError(result.Error().Kind(), result.Error().Message());
    return std::move(result).Value();
}

}  // namespace

FileDbBackend::FileDbBackend(const std::filesystem::path& file, const std::vector<std::string>& collections,
                             const std::vector<Index>& indexes)
    : db_(std::make_unique<DocumentDb>(Checked(DocumentDb::Open(file)))) {
    // Collections come first because the indexes are declared on them.
    for (const auto& collection : collections) Check(db_->EnsureCollection(collection));
    for (const auto& index : indexes)
        Check(db_->EnsureIndex(index.collection, index.field, Rule(index.match), index.unique));
}

FileDbBackend::~FileDbBackend() = default;

std::shared_ptr<IDocumentBackend> FileDbBackend::OpenOn(StoreWorker& worker, const std::filesystem::path& file,
                                                        std::vector<std::string> collections,
                                                        std::vector<Index> indexes) {
    // The lambda captures the arguments by reference, which holds only because this call waits for
    // the worker before returning.
    return worker
        .Call<std::shared_ptr<IDocumentBackend>>([&] {
            return std::shared_ptr<IDocumentBackend>(std::make_shared<FileDbBackend>(file, collections, indexes));
        })
        .Value();
}

std::optional<IDocumentBackend::Found> FileDbBackend::FindOne(const std::string& collection, const std::string& field,
                                                              Match match, const std::string& value) {
    // Two outcomes are kept apart: a database error throws inside Checked, while an empty result
    // means no document matched and gives nullopt.
    const auto found = Checked(db_->FindOne(collection, field, Rule(match), value));
    if (!found) return std::nullopt;
    return Found{std::to_string(found->id), found->json};
}

std::string FileDbBackend::Insert(const std::string& collection, const std::string& json) {
    return std::to_string(Checked(db_->Insert(collection, json)));
}

void FileDbBackend::Replace(const std::string& collection, const std::string& id, const std::string& json) {
    std::int64_t rowid = 0;
    // An id goes back to the number Insert or FindOne gave out, "42" to 42; text without a number
    // or beyond 64 bits makes stoll throw, reported as StoreError.
    try {
        rowid = std::stoll(id);
    } catch (const std::exception&) {
        throw StoreError(StoreError::ErrorKind::Other, "'" + id + "' is not a document id of this file");
    }
    Check(db_->Replace(collection, rowid, json));
}

void FileDbBackend::DeleteWhere(const std::string& collection, const std::string& field, Match match,
                                const std::string& value) {
    Check(db_->DeleteWhere(collection, field, Rule(match), value));
}

}  // namespace zarvo
