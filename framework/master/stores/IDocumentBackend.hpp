#pragma once
// The collections of a document database as the document account and profile stores use
// them: find the first document whose field matches a value, insert, replace by id, delete
// by field. A Folded match ignores letter case and surrounding blanks, and a unique index
// under it makes names that differ only so collide; a backend without expression indexes
// keeps the folded form in a "<Field>Key" field of its own (NeedsKeys).
//
// Called on the store's worker thread only (which owns the connection); failures raise
// StoreError, a taken unique value with kind UniqueViolation.
#include <optional>
#include <string>

namespace zarvo {

class IDocumentBackend {
public:
    enum class Match { Exact, Folded };
    struct Found {
        std::string id;
        std::string json;
    };
    // An index a backend makes when it opens.
    struct Index {
        std::string collection, field;
        Match match;
        bool unique;
    };

    virtual ~IDocumentBackend() = default;

    // Whether documents must carry the "<Field>Key" fields of their folded fields.
    virtual bool NeedsKeys() const = 0;
    virtual std::optional<Found> FindOne(const std::string& collection, const std::string& field, Match match,
                                         const std::string& value) = 0;
    // The new document's id.
    virtual std::string Insert(const std::string& collection, const std::string& json) = 0;
    virtual void Replace(const std::string& collection, const std::string& id, const std::string& json) = 0;
    virtual void DeleteWhere(const std::string& collection, const std::string& field, Match match,
                             const std::string& value) = 0;
};

}  // namespace zarvo
