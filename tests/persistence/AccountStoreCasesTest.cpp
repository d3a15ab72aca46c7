// One table of account cases that every account store passes: the game's SQLite store, the
// document-database store and the MongoDB store (when a MongoDB-wire test server can be
// started; otherwise its cases are skipped with the reason). Each store runs its work on
// its real worker thread and files or server; what the worker hands to the main loop is
// run by the test's Pump, as a frame would.
#include <gtest/gtest.h>

#include <string>

#include "framework/master/filedb/AuthDbFile.hpp"
#include "framework/master/stores/StoreWorker.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "persistence/TarnwellAuthDb.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/persistence/MongoTestServer.hpp"
#include "tests/persistence/StoreMainLoop.hpp"

namespace zarvo::test {
namespace {

using Kind = StoreError::ErrorKind;

// Runs the cases on the game's SQLite database in a folder of its own. Members are built in
// declaration order before the constructor's body runs, so the folder already exists when its path
// goes into the environment variable.
struct SqliteStore {
    static constexpr const char* kName = "sqlite";
    SqliteStore() {
        ::setenv("ZARVO_DATA_DIR", folder.Path().c_str(), 1);
        // Database is reached through static calls, so its state outlives one case. The reset
        // follows the change of the variable here, and in the destructor it comes before the
        // variable is removed.
        Database::ResetForTests();
    }
    ~SqliteStore() {
        // The worker stops first, so that no queued work is still using the database during the
        // reset. The folder is a member and goes away only after this body has ended.
        worker->Stop();
        Database::ResetForTests();
        ::unsetenv("ZARVO_DATA_DIR");
    }
    // An empty text means that the store can run here. It is static because SetUp asks before it
    // builds the environment.
    static std::string Unavailable() { return {}; }
    engine::sql::test::TempFolder folder;
    StoreMainLoop loop;
    std::shared_ptr<DatabaseWorker> worker = std::make_shared<DatabaseWorker>(loop.HandOver());
    TarnwellAuthDb store{worker};
};

// Needs no environment variable: the store gets the path of its file directly.
struct FileStore {
    static constexpr const char* kName = "document";
    // Stopping here, before the members are destroyed, means that the worker's thread ends while
    // the loop it hands callbacks to and the folder still exist.
    ~FileStore() { worker->Stop(); }
    static std::string Unavailable() { return {}; }
    engine::sql::test::TempFolder folder;
    StoreMainLoop loop;
    std::shared_ptr<StoreWorker> worker = std::make_shared<StoreWorker>(loop.HandOver());
    AuthDbFile store{worker, folder.Path() / "auth.db"};
};

struct MongoStore {
    static constexpr const char* kName = "mongodb";
    ~MongoStore() { worker->Stop(); }
    static std::string Unavailable() { return MongoTestServer::Get() ? std::string() : MongoTestServer::Reason(); }
    StoreMainLoop loop;
    std::shared_ptr<StoreWorker> worker = std::make_shared<StoreWorker>(loop.HandOver());
    // Get() is dereferenced without a check, so this struct may be built only after Unavailable()
    // gave an empty text. The database name is asked for anew for each environment, which keeps
    // the accounts of one case out of the next.
    AuthDbMongo store{worker, MongoTestServer::Get()->Uri(), MongoTestServer::FreshDatabase()};
};

// Env supplies kName, Unavailable(), a loop, a worker and a store. The cases reach the store only
// through the IAuthDatabase interface, so the same body runs for each Env.
template <class Env>
class AccountStoreCasesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so env stays null and the body of the case does not run.
        if (const std::string why = Env::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        env = std::make_unique<Env>();
    }
    IAuthDatabase& Store() { return env->store; }

    // Runs the call and pumps until its callback ran; the result.
    template <class T>
    StoreResult<T> Await(const std::function<void(std::function<void(StoreResult<T>)>)>& call) {
        // Stays empty until the callback ran, which tells a missing answer apart from an answer
        // that holds an error.
        std::optional<StoreResult<T>> result;
        call([&](StoreResult<T> r) { result.emplace(std::move(r)); });
        // WaitIdle lets the worker finish what is queued, then Run executes the callbacks it
        // handed over, on this thread. A callback may queue further work, hence the rounds; the
        // limit turns a store that never answers into a failed case instead of an endless loop.
        for (int round = 0; !result && round < 1000; ++round) {
            env->worker->WaitIdle();
            env->loop.Run();
        }
        EXPECT_TRUE(result.has_value()) << "no answer";
        return result ? std::move(*result) : StoreResult<T>(StoreError(Kind::Other, "no answer"));
    }
    StoreResult<> Insert(const std::string& name, const std::string& email, const std::string& token = {}) {
        // The record has to come from the store under test, since a store refuses records of
        // another kind (see RecordsOfAnotherStoreAreRefused).
        auto account = Store().CreateAccountObject();
        account->SetUsername(name);
        account->SetPassword("1000:c2FsdA==:aGFzaA==");
        account->SetEmail(email);
        account->SetToken(token);
        return Await<void>([&](auto done) { Store().InsertNewAccount(account, done); });
    }
    IAuthDatabase::AccountPtr ByName(const std::string& name) {
        return Await<IAuthDatabase::AccountPtr>([&](auto done) { Store().GetAccount(name, done); }).Value();
    }
    IAuthDatabase::AccountPtr ByEmail(const std::string& email) {
        return Await<IAuthDatabase::AccountPtr>([&](auto done) { Store().GetAccountByEmail(email, done); }).Value();
    }
    IAuthDatabase::AccountPtr ByToken(const std::string& token) {
        return Await<IAuthDatabase::AccountPtr>([&](auto done) { Store().GetAccountByToken(token, done); }).Value();
    }

    // GoogleTest makes a new fixture object for each case, so each one starts with a newly built
    // store. The pointer delays that until SetUp knows the store is available.
    std::unique_ptr<Env> env;
};

using Stores = ::testing::Types<SqliteStore, FileStore, MongoStore>;

// Puts kName in place of the type's index in the suite name, so a failure reads
// AccountStoreCasesTest/sqlite and not AccountStoreCasesTest/0.
struct StoreNames {
    template <class T>
    static std::string GetName(int) {
        return T::kName;
    }
};

TYPED_TEST_SUITE(AccountStoreCasesTest, Stores, StoreNames);

TYPED_TEST(AccountStoreCasesTest, NamesAndAddressesAreUniqueWithoutRegardToCase) {
    ASSERT_TRUE(this->Insert("Bob", "bob@example.com").IsOk());
    // Each row collides with Bob in one column only: the first two in the name, the third in the
    // address. A store that checks just one of the two fails here.
    const struct {
        const char* name;
        const char* email;
    } taken[] = {{"bob", "other@example.com"}, {"BOB", "third@example.com"}, {"Kim", "BOB@example.com"}};
    for (const auto& c : taken) {
        const auto result = this->Insert(c.name, c.email);
        ASSERT_FALSE(result.IsOk()) << c.name << " " << c.email;
        EXPECT_EQ(result.Error().Kind(), Kind::UniqueViolation) << c.name << " " << c.email;
    }
    EXPECT_TRUE(this->Insert("하늘", "sky@example.com").IsOk());
    const auto bob = this->ByName("Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->Username(), "Bob");  // kept as typed
    // Kim was refused for the address alone, so finding no such name shows that the refused insert
    // left nothing behind.
    EXPECT_EQ(this->ByName("Kim"), nullptr);
}

TYPED_TEST(AccountStoreCasesTest, UpdatesAreReadBack) {
    ASSERT_TRUE(this->Insert("하늘", "sky@example.com").IsOk());
    auto account = this->ByName("하늘");
    ASSERT_NE(account, nullptr);
    account->SetIsEmailConfirmed(true);
    account->SetIsAdmin(true);
    account->SetPassword("2000:bmV3:aGFzaA==");
    // The word template is required because the type of this depends on the suite's type
    // parameter; without it the compiler would read the < as a comparison.
    ASSERT_TRUE(this->template Await<void>([&](auto done) { this->Store().UpdateAccount(account, done); }).IsOk());
    // Looked up by address, while the changed record came from a lookup by name, so the new values
    // have to be found by the other key too.
    const auto read = this->ByEmail("sky@example.com");
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsEmailConfirmed());
    EXPECT_TRUE(read->IsAdmin());
    EXPECT_EQ(read->Password(), "2000:bmV3:aGFzaA==");
    EXPECT_EQ(this->ByEmail("nobody@example.com"), nullptr);
}

TYPED_TEST(AccountStoreCasesTest, TokensFindTheirAccountAndNoTokenFindsNone) {
    ASSERT_TRUE(this->Insert("Bob", "bob@example.com").IsOk());
    ASSERT_TRUE(this->Insert("Kim", "kim@example.com").IsOk());  // without a token
    auto bob = this->ByName("Bob");
    ASSERT_TRUE(this->template Await<void>([&](auto done) { this->Store().InsertToken(bob, "tok-1", done); }).IsOk());
    const auto found = this->ByToken("tok-1");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Username(), "Bob");
    EXPECT_EQ(this->ByToken("tok-2"), nullptr);
    // Kim was stored with an empty token. An empty search text must not match her, or a caller
    // without a token would get her account.
    EXPECT_EQ(this->ByToken(""), nullptr);
}

TYPED_TEST(AccountStoreCasesTest, ResetCodesAreReplacedAndMatchedOnly) {
    ASSERT_TRUE(this->Insert("Bob", "bob@example.com").IsOk());
    auto bob = this->ByName("Bob");
    // The code is optional: a text replaces the stored code, and nullopt clears it.
    const auto save = [&](std::optional<std::string> code) {
        return this->template Await<void>([&](auto done) { this->Store().SavePasswordResetCode(bob, code, done); });
    };
    const auto read = [&] {
        return this
            ->template Await<std::shared_ptr<IPasswordResetData>>(
                [&](auto done) { this->Store().GetPasswordResetData("bob@example.com", done); })
            .Value();
    };
    ASSERT_TRUE(save("1234").IsOk());
    ASSERT_TRUE(save("5678").IsOk());
    auto reset = read();
    ASSERT_NE(reset, nullptr);
    EXPECT_TRUE(reset->Matches("5678"));
    EXPECT_FALSE(reset->Matches("1234"));
    EXPECT_FALSE(reset->Matches(""));
    ASSERT_TRUE(save(std::nullopt).IsOk());  // a used code is cleared
    reset = read();
    // Stores may differ here: one may give no record at all, another a record that no longer
    // matches. Both count as cleared.
    EXPECT_TRUE(!reset || !reset->Matches("5678"));
}

TYPED_TEST(AccountStoreCasesTest, ASecondConfirmationCodeReplacesTheFirst) {
    const auto save = [&](const std::string& code) {
        return this->template Await<void>(
            [&](auto done) { this->Store().SaveEmailConfirmationCode("bob@example.com", code, done); });
    };
    // No account is inserted in this case, so a code must be storable for an address that has no
    // account yet.
    ASSERT_TRUE(save("1111").IsOk());
    ASSERT_TRUE(save("2222").IsOk());
    const auto stored = this->template Await<std::optional<std::string>>(
                                [&](auto done) { this->Store().GetEmailConfirmationCode("bob@example.com", done); })
                            .Value();
    EXPECT_TRUE(this->Store().ConfirmationCodeMatches(stored, "2222"));
    EXPECT_FALSE(this->Store().ConfirmationCodeMatches(stored, "1111"));
    const auto none = this->template Await<std::optional<std::string>>(
                              [&](auto done) { this->Store().GetEmailConfirmationCode("kim@example.com", done); })
                          .Value();
    // For an address without a code the stored value is empty, and an empty input must not count
    // as equal to it.
    EXPECT_FALSE(this->Store().ConfirmationCodeMatches(none, ""));
}

TYPED_TEST(AccountStoreCasesTest, RecordsOfAnotherStoreAreRefused) {
    // Built directly instead of through the store's CreateAccountObject, so it is not the kind of
    // record that the store makes itself.
    auto foreign = std::make_shared<StoredAccount>();
    foreign->SetUsername("Lee");
    const auto result = this->template Await<void>([&](auto done) { this->Store().InsertNewAccount(foreign, done); });
    ASSERT_FALSE(result.IsOk());
    // The refusal must not look like a taken name, which would be UniqueViolation, and the lookup
    // below shows that nothing was written.
    EXPECT_EQ(result.Error().Kind(), Kind::Other);
    EXPECT_EQ(this->ByName("Lee"), nullptr);
}

}  // namespace
}  // namespace zarvo::test
