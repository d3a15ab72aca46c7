// What the document-database and MongoDB stores add to the shared account cases: a log-in
// name found without regard to case and blanks, secrets kept only as digests, profiles
// restored and saved in each store's data form, the classification of the client's
// errors, and where the MongoDB connection string comes from.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include <mongoc/mongoc.h>

#include "engine/docdb/DocumentDb.hpp"
#include "engine/mongo/MongoClient.hpp"
#include "engine/sql/Connection.hpp"
#include "framework/master/filedb/AuthDbFile.hpp"
#include "framework/master/filedb/ProfilesDatabaseFile.hpp"
#include "framework/master/mongodb/MongoConnectionString.hpp"
#include "framework/master/mongodb/ProfilesDbMongo.hpp"
#include "framework/profiles/ObservableDictionaryOf.hpp"
#include "framework/profiles/ObservableNumber.hpp"
#include "framework/profiles/ObservableString.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/persistence/MongoTestServer.hpp"
#include "tests/persistence/StoreMainLoop.hpp"

namespace zarvo::test {
namespace {

using Worked = WorkedStore;

// All the requests go in before the single Pump, so the lookups succeed only if the worker runs
// them in the order they were asked: the insert, the token and the codes first, then the reads.
TEST(FileStoreTest, NamesAreFoundWithoutCaseAndSecretsAreStoredAsDigests) {
    // Declared before the worker and the store, so it goes last: the store is destroyed first,
    // then the worker is stopped, and only then does the folder holding the open database file go.
    engine::sql::test::TempFolder folder;
    Worked run;
    AuthDbFile store(run.worker, folder.Path() / "auth.db");
    auto account = store.CreateAccountObject();
    account->SetUsername("Bob");
    account->SetEmail("bob@example.com");
    // Optional, so that a callback that never ran can be told from one that ran with a failure.
    std::optional<StoreResult<>> inserted;
    store.InsertNewAccount(account, [&](StoreResult<> r) { inserted = r; });
    store.InsertToken(account, "secret-token-1", {});
    store.SaveEmailConfirmationCode("bob@example.com", "4821", {});
    store.SavePasswordResetCode(account, std::string("9377"), {});
    IAuthDatabase::AccountPtr found;
    std::shared_ptr<IPasswordResetData> reset;
    // Blanks and letter case are ignored only for finding the account: "  BOB " leads to the row
    // whose name still reads back as "Bob".
    store.GetAccount("  BOB ", [&](StoreResult<IAuthDatabase::AccountPtr> r) { found = r.Value(); });
    store.GetPasswordResetData("BOB@EXAMPLE.COM", [&](auto r) { reset = r.Value(); });
    run.Pump();
    ASSERT_TRUE(inserted && inserted->IsOk());
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Username(), "Bob");
    ASSERT_NE(reset, nullptr);
    // The code is checked through Matches instead of being read back, because the file keeps no
    // plain code to compare with.
    EXPECT_TRUE(reset->Matches("9377"));

    // The file holds neither the token nor the codes, and the lookups use the indexes.
    auto db = engine::sql::Connection::Open(folder.Path() / "auth.db");
    // A second connection reads the rows as they are stored, bypassing the store. It is opened
    // after Pump, when the queued writes have run.
    ASSERT_TRUE(db);
    // Every secret is searched for in every table, not just the one it belongs to, so a code that
    // strays into another document is noticed too.
    for (const char* table : {"accounts", "resets", "emailConf"}) {
        auto rows = db->Prepare(std::string("SELECT doc FROM ") + table);
        ASSERT_TRUE(rows);
        while (rows->Step().Value()) {
            const std::string doc = rows->GetText(0);
            for (const char* secret : {"secret-token-1", "4821", "9377"})
                EXPECT_EQ(doc.find(secret), std::string::npos) << table << ": " << doc;
        }
    }
    // SQLite uses an index on an expression only when the query spells the same expression.
    // FieldExpression therefore builds the left side here, and a change to its text without a
    // matching index shows up as a different plan.
    auto plan = db->Prepare("EXPLAIN QUERY PLAN SELECT id FROM accounts WHERE " +
                            engine::docdb::DocumentDb::FieldExpression("Username", engine::docdb::Match::Folded) +
                            " = lower(trim('bob'))");
    ASSERT_TRUE(plan && plan->Step().Value());
    // Column 3 of a query plan row is its readable detail, which names the index when one is used.
    EXPECT_NE(plan->GetText(3).find("accounts_Username"), std::string::npos) << plan->GetText(3);
}

// A profile of every kind the text and byte forms must carry.
std::shared_ptr<ObservableServerProfile> Profile(const std::string& name) {
    // Each call makes a fresh object with the same keys and defaults, so after a restore a value
    // other than 10 or "초보" can only have come from the store.
    auto profile = std::make_shared<ObservableServerProfile>(name);
    profile->AddProperty<ObservableInt>(1001, 10);
    profile->AddProperty<ObservableString>(1002, "초보");
    profile->AddProperty<ObservableDictStringInt>(1003);
    return profile;
}

// The steps are shared by both stores, and only the way of opening one differs. The store type
// must be given at the call, since it cannot be deduced from a lambda passed as a std::function.
template <class Store>
void RestoreSaveRestore(Worked& run, const std::function<std::unique_ptr<Store>()>& open) {
    auto store = open();
    auto first = Profile("Bob");
    std::optional<StoreResult<>> restored;
    store->RestoreProfile(first, [&](StoreResult<> r) { restored = r; });  // nothing stored: the defaults are
    run.Pump();
    ASSERT_TRUE(restored && restored->IsOk());
    // One change for each kind of property, so that a kind the store's data form drops is seen in
    // the checks below.
    first->GetProperty<ObservableInt>(1001)->Set(77);
    first->GetProperty<ObservableString>(1002)->Set("기사");
    first->GetProperty<ObservableDictStringInt>(1003)->SetValue("kills", 3);
    // No separate insert comes before this, so the update itself has to work for a profile that
    // was not saved earlier.
    store->UpdateProfile(first, {});
    run.Pump();

    // New objects start from 10 again, so reading 77 proves the value was stored. "Kim" was never
    // saved and must keep 10, which shows that profiles are kept apart by name.
    auto again = Profile("Bob");
    auto other = Profile("Kim");
    store->RestoreProfile(again, {});
    store->RestoreProfile(other, {});
    run.Pump();
    EXPECT_EQ(again->GetProperty<ObservableInt>(1001)->Value(), 77);
    EXPECT_EQ(again->GetProperty<ObservableString>(1002)->Value(), "기사");
    EXPECT_EQ(again->GetProperty<ObservableDictStringInt>(1003)->GetValue("kills"), 3);
    EXPECT_EQ(other->GetProperty<ObservableInt>(1001)->Value(), 10);
}

TEST(ProfileStoresTest, FileProfilesRoundTrip) {
    engine::sql::test::TempFolder folder;
    Worked run;
    RestoreSaveRestore<ProfilesDatabaseFile>(
        run, [&] { return std::make_unique<ProfilesDatabaseFile>(run.worker, folder.Path() / "profiles.db"); });
}

TEST(ProfileStoresTest, MongoProfilesRoundTrip) {
    if (!MongoTestServer::Get()) GTEST_SKIP() << MongoTestServer::Reason();
    Worked run;
    // The server is shared by the whole test process, so the test takes a database name built from
    // the process id and a counter, and starts with nothing stored.
    const std::string database = MongoTestServer::FreshDatabase();
    RestoreSaveRestore<ProfilesDbMongo>(
        run, [&] { return std::make_unique<ProfilesDbMongo>(run.worker, MongoTestServer::Get()->Uri(), database); });
}

TEST(MongoClientTest, ErrorsAreClassifiedAndNeverNameTheConnectionString) {
    using Kind = engine::mongo::MongoError::Kind;
    using engine::mongo::MongoError;
    // Classification looks at the driver's domain and code alone, so these cases need no server.
    // The same duplicate code must be recognised in both domains that can carry it.
    EXPECT_EQ(MongoError::Classify(MONGOC_ERROR_SERVER, 11000), Kind::DuplicateKey);
    EXPECT_EQ(MongoError::Classify(MONGOC_ERROR_WRITE_CONCERN, 11000), Kind::DuplicateKey);
    EXPECT_EQ(MongoError::Classify(MONGOC_ERROR_SERVER_SELECTION, MONGOC_ERROR_SERVER_SELECTION_FAILURE),
              Kind::Unreachable);
    // Same domain as the first case with another code: the domain alone must not make an error a
    // duplicate.
    EXPECT_EQ(MongoError::Classify(MONGOC_ERROR_SERVER, 2), Kind::Other);

    const std::string secret = "hunter2-password";
    // The two strings fail at different stages: the first is well formed but nothing is expected
    // to listen on port 1, and its 200 ms limit keeps the wait short; the second cannot be parsed.
    // Neither message may repeat the password.
    for (const std::string& uri : {"mongodb://admin:" + secret + "@127.0.0.1:1/?serverSelectionTimeoutMS=200",
                                   "not a connection string " + secret}) {
        try {
            engine::mongo::MongoClient::Connect(uri, "masterServer");
            // Without this, a Connect that returned normally would skip the check in the handler
            // and the test would pass.
            ADD_FAILURE() << "connected to nothing";
        } catch (const MongoError& error) {
            EXPECT_EQ(std::string(error.what()).find(secret), std::string::npos) << error.what();
        }
    }
}

TEST(MongoConnectionStringTest, SourcesInOrderAndOnlyOwnerOnlyFiles) {
    engine::sql::test::TempFolder folder;
    std::filesystem::create_directories(folder.Path());
    const auto file = folder.Path() / "connection";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is read. Its line end must not become part of the value found.
    std::ofstream(file) << "mongodb://from-file:27017\n";
    ::chmod(file.c_str(), 0600);
    ::setenv(MongoConnectionString::kFileEnvironment, file.c_str(), 1);
    ::unsetenv(MongoConnectionString::kEnvironment);

    // Each call adds or removes one source to show the order: the argument wins over the file, the
    // file over the default, and the environment variable over the file.
    EXPECT_EQ(MongoConnectionString::Find(std::string("mongodb://args"), "d").value, "mongodb://args");
    EXPECT_EQ(MongoConnectionString::Find(std::nullopt, "d").value, "mongodb://from-file:27017");
    ::setenv(MongoConnectionString::kEnvironment, "mongodb://env", 1);
    EXPECT_EQ(MongoConnectionString::Find(std::nullopt, "d").value, "mongodb://env");
    ::unsetenv(MongoConnectionString::kEnvironment);

    ::chmod(file.c_str(), 0644);
    // Mode 0644 lets others read the file. The search then stops with an empty value and a reason,
    // and does not fall back to the default "d".
    const auto refused = MongoConnectionString::Find(std::nullopt, "d");
    EXPECT_TRUE(refused.value.empty());
    EXPECT_NE(refused.refusal.find("read by others"), std::string::npos);
    ::setenv(MongoConnectionString::kFileEnvironment, (folder.Path() / "missing").c_str(), 1);
    // A file that does not exist is no refusal: the search goes on to the default.
    EXPECT_EQ(MongoConnectionString::Find(std::nullopt, "mongodb://default").source, "the default");
    ::unsetenv(MongoConnectionString::kFileEnvironment);
}

}  // namespace
}  // namespace zarvo::test
