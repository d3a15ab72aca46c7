#pragma once
// The collections of one document-database file for the document stores. Opening makes
// the file, its collections and their indexes when missing; a Folded index is an
// expression index on the lower-cased, trimmed field. Used on its store's worker thread.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/docdb/DocumentDb.hpp"
#include "framework/master/stores/IDocumentBackend.hpp"
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

class FileDbBackend final : public IDocumentBackend {
public:
    // Raises StoreError when the file cannot be opened or its collections made.
    FileDbBackend(const std::filesystem::path& file, const std::vector<std::string>& collections,
                  const std::vector<Index>& indexes);
    ~FileDbBackend() override;

    // A backend made on the worker's thread, which then owns it; waits for it and raises
    // its StoreError.
    static std::shared_ptr<IDocumentBackend> OpenOn(StoreWorker& worker, const std::filesystem::path& file,
                                                    std::vector<std::string> collections, std::vector<Index> indexes);

    bool NeedsKeys() const override { return false; }
    std::optional<Found> FindOne(const std::string& collection, const std::string& field, Match match,
                                 const std::string& value) override;
    std::string Insert(const std::string& collection, const std::string& json) override;
    void Replace(const std::string& collection, const std::string& id, const std::string& json) override;
    void DeleteWhere(const std::string& collection, const std::string& field, Match match,
                     const std::string& value) override;

private:
    std::unique_ptr<engine::docdb::DocumentDb> db_;
};

}  // namespace zarvo
