// The document database on a real file: folded and exact lookups through their indexes,
// unique violations with their kind, replace by id, and names that are no identifiers
// refused before they reach SQL.
#include "engine/docdb/DocumentDb.hpp"

#include <gtest/gtest.h>

#include "tests/engine/sql/TempFolder.hpp"

namespace engine::docdb {
namespace {

// Follows one document through insert, lookup, replacement and deletion. The steps build on each
// other: the later ones need the id of the first insert.
TEST(DocumentDbTest, FoldedUniqueIndexesAndLookups) {
    sql::test::TempFolder folder;
    auto db = DocumentDb::Open(folder.Path() / "auth.db");
    ASSERT_TRUE(db) << db.Error().Message();
    ASSERT_TRUE(db->EnsureCollection("accounts"));
    ASSERT_TRUE(db->EnsureIndex("accounts", "Username", Match::Folded, true));
    ASSERT_TRUE(db->EnsureIndex("accounts", "Username", Match::Folded, true));  // again: nothing changes
    const auto id = db->Insert("accounts", R"({"Username":"Bob","Level":1})");
    ASSERT_TRUE(id);
    // Folding drops case and the spaces around the text, so " bob " meets the stored "Bob" in the
    // unique index.
    const auto taken = db->Insert("accounts", R"({"Username":" bob ","Level":2})");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.Error().Kind(), sql::ErrorKind::UniqueViolation);
    EXPECT_FALSE(db->Insert("accounts", "not json"));

    auto found = db->FindOne("accounts", "Username", Match::Folded, "  BOB");
    // Two layers: the result says whether the lookup ran, the optional inside it whether a
    // document matched.
    ASSERT_TRUE(found && found->has_value());
    EXPECT_EQ((*found)->id, *id);
    // An exact match compares the spelling as stored, Bob, so bob finds no document.
    EXPECT_FALSE(db->FindOne("accounts", "Username", Match::Exact, "bob")->has_value());

    ASSERT_TRUE(db->Replace("accounts", *id, R"({"Username":"Bob","Level":3})"));
    // The first version held no 3, so finding one shows that the new text was stored.
    EXPECT_NE(db->FindOne("accounts", "Username", Match::Exact, "Bob").Value()->json.find("3"), std::string::npos);
    // The other inserts were refused, so the next id belongs to no document, and Replace fails
    // instead of adding one.
    EXPECT_FALSE(db->Replace("accounts", *id + 1, "{}"));
    ASSERT_TRUE(db->DeleteWhere("accounts", "Username", Match::Folded, "BOB"));
    EXPECT_FALSE(db->FindOne("accounts", "Username", Match::Folded, "bob")->has_value());
}

TEST(DocumentDbTest, NamesThatAreNoIdentifiersAreRefused) {
    sql::test::TempFolder folder;
    auto db = DocumentDb::Open(folder.Path() / "x.db");
    ASSERT_TRUE(db);
    // In turn: empty, a leading digit, a space, a whole SQL statement, a quote and a letter
    // outside ASCII.
    for (const char* name : {"", "1st", "a b", "x; DROP TABLE y", "a'b", "é"}) {
        EXPECT_FALSE(DocumentDb::IsIdentifier(name)) << name;
        EXPECT_FALSE(db->EnsureCollection(name)) << name;
        EXPECT_FALSE(db->FindOne("accounts", name, Match::Exact, "v")) << name;
    }
    EXPECT_TRUE(DocumentDb::IsIdentifier("emailConf_2"));
}

}  // namespace
}  // namespace engine::docdb
