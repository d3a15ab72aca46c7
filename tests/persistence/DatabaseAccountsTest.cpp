/*
 * Runs the account, code, guild and order calls of Database against a real SQLite file and checks
 * both what they return and which rows they leave. The fixture gives each TEST_F case a new data
 * folder, and the first Database call in a case creates the file there. States that the account
 * calls do not produce themselves, such as half-written accounts, bans or orders, are set up with
 * raw SQL through the same connection. The last case needs no database: it feeds stored password
 * texts straight to KelSecurity.
 */
#include "engine/sql/Connection.hpp"
#include "framework/client/KelSecurity.hpp"
#include "framework/security/SecurityError.hpp"
#include "persistence/TarnwellAccountData.hpp"
#include "tests/persistence/DatabaseFixture.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zarvo::test {
namespace {

using DatabaseAccountsTest = DatabaseFixture;

// The password is a fixed text in the stored form iterations:salt:hash. The cases here only store
// and compare it, so it never has to match a real password. The admin, guest and confirmed flags
// keep their defaults, and a left-out token is the empty string, which InsertAccount stores as
// NULL.
TarnwellAccountData Account(std::string name, std::string email, std::string token = {}) {
    TarnwellAccountData account;
    account.SetUsername(std::move(name));
    account.SetPassword("1000:c2FsdA==:aGFzaA==");
    account.SetEmail(std::move(email));
    account.SetToken(std::move(token));
    return account;
}

// ASSERT_NE returns from this helper only, so a missing account skips the field checks below but
// the calling test goes on with its next lookup.
void ExpectSame(const std::shared_ptr<TarnwellAccountData>& found, const TarnwellAccountData& expected) {
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Username(), expected.Username());
    EXPECT_EQ(found->Password(), expected.Password());
    EXPECT_EQ(found->Email(), expected.Email());
    EXPECT_EQ(found->Token(), expected.Token());
    EXPECT_EQ(found->IsAdmin(), expected.IsAdmin());
    EXPECT_EQ(found->IsGuest(), expected.IsGuest());
    EXPECT_EQ(found->IsEmailConfirmed(), expected.IsEmailConfirmed());
    EXPECT_TRUE(found->Properties().empty());
}

// The second account has quotes and SQL comment marks in name, e-mail and token. Text pasted into
// a statement would break it or match other rows, so the three lookups only succeed when the
// values are bound as parameters.
TEST_F(DatabaseAccountsTest, AccountsRoundTripByNameTokenAndEmail) {
    const std::vector<TarnwellAccountData> accounts = {
        Account("용감한기사", "knight@예시.kr", "tok-1"),
        Account("x' OR '1'='1", "a'--@b.c", "'; DROP TABLE account_info; --"),
    };
    // Both accounts are stored before the first lookup, so a lookup that ignored its key and
    // returned just any row would fail for one of them.
    for (const auto& account : accounts) Database::MultipleSceneAddOn_InsertAccount(account);

    for (const auto& account : accounts) {
        SCOPED_TRACE(account.Username());
        ExpectSame(Database::MultipleSceneAddOn_GetAccount(account.Username()), account);
        ExpectSame(Database::MultipleSceneAddOn_GetAccountByToken(account.Token()), account);
        ExpectSame(Database::MultipleSceneAddOn_GetAccountByEmail(account.Email()), account);
    }
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccount("nobody"), nullptr);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByToken("tok-2"), nullptr);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByEmail("nobody@b.c"), nullptr);
    // The name is found as written.
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccount("X' OR '1'='1"), nullptr);
    // A registered account starts without a selected character.
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("용감한기사"), "");

    // The name stays the same because it is the key the update goes by. The old token and the old
    // address must find nothing afterwards, which shows that the values were replaced and not
    // added in a second row.
    TarnwellAccountData changed = accounts[0];
    changed.SetPassword("1000:bmV3:bmV3");
    changed.SetEmail("new@b.c");
    changed.SetToken("tok-9");
    changed.SetIsAdmin(true);
    changed.SetIsEmailConfirmed(true);
    Database::MultipleSceneAddOn_UpdateAccount(changed);
    ExpectSame(Database::MultipleSceneAddOn_GetAccount("용감한기사"), changed);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByToken("tok-1"), nullptr);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByEmail("knight@예시.kr"), nullptr);
}

TEST_F(DatabaseAccountsTest, AnAccountInfoRowWithoutAccountGivesARecordWithoutNameAndPassword) {
    // InsertAccount writes a row to accounts and one to account_info, so this half has to be made
    // by hand. The values follow the column order: name, selected character, e-mail, token, then
    // admin 1, guest 0 and confirmed 1.
    Database::ExecuteNonQuery("INSERT INTO account_info VALUES ('ghost', '', 'g@b.c', 'tok', 1, 0, 1)");
    const auto found = Database::MultipleSceneAddOn_GetAccountByToken("tok");
    ASSERT_NE(found, nullptr);
    // Although the account_info row holds 'ghost', the name comes back empty like the password,
    // since there is no accounts row to match.
    EXPECT_EQ(found->Username(), "");
    EXPECT_EQ(found->Password(), "");
    EXPECT_EQ(found->Email(), "g@b.c");
    EXPECT_TRUE(found->IsAdmin());
    EXPECT_TRUE(found->IsEmailConfirmed());
}

TEST_F(DatabaseAccountsTest, TakenNamesAndEmailsAreRefusedWithoutRegardToCaseAndWriteNothing) {
    Database::MultipleSceneAddOn_InsertAccount(Account("Bob", "bob@b.c"));
    struct Case {
        const char* name;
        const char* email;
    };
    // The first two cases clash on the name while their address is free. The third has a free name
    // and clashes on the address only, so it fails on account_info and not on accounts.
    const Case cases[] = {{"Bob", "other@b.c"}, {"bOB", "other@b.c"}, {"Alice", "BOB@b.c"}};
    for (const Case& c : cases) {
        try {
            Database::MultipleSceneAddOn_InsertAccount(Account(c.name, c.email));
            ADD_FAILURE() << c.name << " " << c.email;
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Kind(), StoreError::ErrorKind::UniqueViolation) << c.name << " " << c.email;
        }
    }
    // Alice's name was free, so a row for her in accounts would raise this count to 2 if the two
    // inserts were not undone together.
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM account_info"), 1);
    // A transaction left open by a refused insert would swallow later writes, because nested
    // transactions join the open one.
    EXPECT_FALSE(Database::InTransaction());

    // Changing an account to an address in use is refused as a whole, too.
    Database::MultipleSceneAddOn_InsertAccount(Account("Carol", "carol@b.c"));
    // The address is Bob's in another letter case. The password changes in the same update, so the
    // check below shows that the refused address also held back the change to the other table.
    TarnwellAccountData carol = Account("Carol", "Bob@B.C");
    carol.SetPassword("changed");
    EXPECT_THROW(Database::MultipleSceneAddOn_UpdateAccount(carol), StoreError);
    EXPECT_NE(Database::MultipleSceneAddOn_GetAccount("Carol")->Password(), "changed");
}

TEST_F(DatabaseAccountsTest, NoTokenIsStoredAsNullAndAnEmptyTokenFindsNothing) {
    // Neither account has a token and only "b" lacks an address, hence two NULL tokens and one
    // NULL e-mail below.
    Database::MultipleSceneAddOn_InsertAccount(Account("a", "a@b.c"));
    Database::MultipleSceneAddOn_InsertAccount(Account("b", ""));
    EXPECT_EQ(Count("SELECT Count(*) FROM account_info WHERE token IS NULL"), 2);
    // Accounts without an address do not collide in the e-mail index.
    EXPECT_EQ(Count("SELECT Count(*) FROM account_info WHERE email IS NULL"), 1);
    // Even a row that holds the empty text (written by older software) is not found.
    Database::ExecuteNonQuery("UPDATE account_info SET token='' WHERE name='a'");
    // The row of "a" now really holds an empty token, so a plain comparison would find it. The
    // lookup has to turn down the empty text itself, or a caller without a token would be given
    // that account.
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByToken(""), nullptr);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetAccountByEmail(""), nullptr);
}

TEST_F(DatabaseAccountsTest, CodesAreReplacedAndAClearedResetCodeIsNone) {
    Database::MultipleSceneAddOn_SavePasswordResetCode("a@b.c", "1111");
    Database::MultipleSceneAddOn_SavePasswordResetCode("a@b.c", "2222");
    EXPECT_EQ(Database::MultipleSceneAddOn_GetPasswordResetCode("a@b.c"), "2222");
    // Saving no code clears the entry but keeps its row. The count of 1 below shows that all three
    // saves went to the same row for this address.
    Database::MultipleSceneAddOn_SavePasswordResetCode("a@b.c", std::nullopt);
    EXPECT_EQ(Database::MultipleSceneAddOn_GetPasswordResetCode("a@b.c"), std::nullopt);
    EXPECT_EQ(Count("SELECT Count(*) FROM password_reset_codes"), 1);

    // The reset codes saved above for the same address do not show up here: the two kinds of code
    // are kept apart.
    EXPECT_EQ(Database::MultipleSceneAddOn_GetEmailConfirmationCode("a@b.c"), std::nullopt);
    Database::MultipleSceneAddOn_SaveEmailConfirmationCode("a@b.c", "abc");
    Database::MultipleSceneAddOn_SaveEmailConfirmationCode("a@b.c", "def");
    EXPECT_EQ(Database::MultipleSceneAddOn_GetEmailConfirmationCode("a@b.c"), "def");
}

TEST_F(DatabaseAccountsTest, SelectedCharacterIsKeptOnlyForAccountsWithInformation) {
    Database::MultipleSceneAddOn_InsertAccount(Account("bob", "bob@b.c"));
    Database::MultipleSceneAddOn_SaveSelectedCharacter("bob", "검객");
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("bob"), "검객");
    // There is no account_info row for "guest", so the save changes nothing and raises nothing.
    // The lookup then gives nullopt, unlike a registered account without a choice, which gives the
    // empty string.
    Database::MultipleSceneAddOn_SaveSelectedCharacter("guest", "x");
    EXPECT_EQ(Database::MultipleSceneAddOn_GetSelectedCharacter("guest"), std::nullopt);
}

TEST_F(DatabaseAccountsTest, GuildsExistUntilRemoved) {
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES ('Wolves', 'hi')");
    EXPECT_TRUE(Database::GuildExists("Wolves"));
    // Guild names are compared by exact letter case, unlike the uniqueness check on account names.
    EXPECT_FALSE(Database::GuildExists("wolves"));
    Database::RemoveGuild("Wolves");
    EXPECT_FALSE(Database::GuildExists("Wolves"));
}

// The INSERT names no columns, so its nineteen values must follow the order of the characters
// table, with coins in fourteenth place. A column added to the table or moved breaks this helper.
void AddCharacter(const std::string& name, std::int64_t coins) {
    Database::ExecuteNonQuery(
        "INSERT INTO characters VALUES (@name, 'acc', 'Warrior', 0, 0, 1, 100, 10, 0, 0, 0, 0, 0, @coins, 0, '', 0, "
        "'', 0)",
        {{"@name", name}, {"@coins", coins}});
}

// Reads the row directly, so the tests compare the stored balance and not just the amounts that
// GrabCharacterOrders reports.
std::int64_t CoinsOf(const std::string& name) {
    return Database::ExecuteScalar("SELECT coins FROM characters WHERE name=@name", {{"@name", name}}).AsInt64();
}

TEST_F(DatabaseAccountsTest, OrdersAreCreditedToTheCharacterRowExactlyOnce) {
    AddCharacter("Aria", 10);
    AddCharacter("Bran", 0);
    Database::ExecuteNonQuery(
        "INSERT INTO character_orders (character, coins, processed) VALUES "
        "('Aria', 100, 0), ('Aria', 5000000000, 0), ('Aria', 7, 1), ('Bran', 3, 0), "
        "('Aria', 0, 0), ('Aria', -5, 0), ('Aria', 'many', 0), ('Aria', 2.5, 0)");
    // Of Aria's orders, 7 is already processed, and 0, -5, 'many' and 2.5 are no positive whole
    // amounts. That leaves 100 and 5000000000, the latter too large for 32 bits, and a balance of
    // 10 + 100 + 5000000000 = 5000000110.
    EXPECT_EQ(Database::GrabCharacterOrders("Aria"), (std::vector<std::int64_t>{100, 5000000000}));
    EXPECT_EQ(CoinsOf("Aria"), 10 + 100 + 5000000000);
    // The first call marked both orders as processed, so a second one hands out nothing and the
    // balance stays the same.
    EXPECT_TRUE(Database::GrabCharacterOrders("Aria").empty());
    EXPECT_EQ(CoinsOf("Aria"), 10 + 100 + 5000000000);
    EXPECT_EQ(Count("SELECT Count(*) FROM character_orders WHERE character='Aria' AND processed=0"), 4)
        << "rows that are no positive whole amount stay as their writer left them";
    // Aria's two calls left Bran's order alone: orders are picked by character name.
    EXPECT_EQ(Database::GrabCharacterOrders("Bran"), (std::vector<std::int64_t>{3}));
    EXPECT_EQ(CoinsOf("Bran"), 3);
}

TEST_F(DatabaseAccountsTest, APollWithoutOrdersDoesNotWaitForAnotherWriter) {
    AddCharacter("Aria", 10);
    Database::ExecuteNonQuery("INSERT INTO character_orders (character, coins, processed) VALUES ('Aria', 7, 1)");
    // Another connection holds the write lock, as the database worker does during a save:
    // a poll that finds nothing to hand out answers at once instead of waiting for it.
    auto other = engine::sql::Connection::Open(File());
    ASSERT_TRUE(other);
    // Immediate mode takes the write lock at once, before any statement, and the transaction stays
    // open during both polls. The file is in WAL mode, where reading goes on beside a writer, so a
    // poll can look for orders without needing the lock.
    auto writing = other->Begin(engine::sql::TransactionMode::Immediate);
    ASSERT_TRUE(writing);
    // Aria has one order, already processed, and "Nobody" has none at all. Neither gives a reason
    // to start a write transaction.
    EXPECT_TRUE(Database::GrabCharacterOrders("Aria").empty());
    EXPECT_TRUE(Database::GrabCharacterOrders("Nobody").empty());
}

TEST_F(DatabaseAccountsTest, AnOrderThatCannotBeCreditedWaits) {
    AddCharacter("Rich", std::numeric_limits<std::int64_t>::max() - 5);
    Database::ExecuteNonQuery(
        "INSERT INTO character_orders (character, coins, processed) VALUES ('Rich', 6, 0), ('Rich', 5, 0), "
        "('Ghost', 9, 0)");
    // The balance is 5 below the largest 64-bit value. The order of 6 would overflow it and is
    // passed over, while the later order of 5 still fits and brings the balance exactly to the
    // maximum.
    EXPECT_EQ(Database::GrabCharacterOrders("Rich"), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(CoinsOf("Rich"), std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(Database::GrabCharacterOrders("Ghost").empty()) << "no character row to credit";
    // The orders still waiting are Rich's 6 and Ghost's 9, and each was logged once.
    EXPECT_EQ(Count("SELECT Count(*) FROM character_orders WHERE processed=0"), 2);
    EXPECT_EQ(CountLines("left unprocessed"), 2);
}

TEST_F(DatabaseAccountsTest, IsValidAccountCreatesChecksAndRefuses) {
    struct Step {
        const char* account;
        const char* password;
        bool valid;
    };
    const Step steps[] = {
        {"", "pw", false},
        {"  \t", "pw", false},
        {"rin", "\xE3\x80\x80", false},  // an ideographic space only
        {"rin", "secret", true},         // new: created
        {"rin", "secret", true},
        {"rin", "Secret", false},
        {"RIN", "secret", false},  // the name is taken in another letter case
    };
    // The steps build on each other: "rin" exists only from the fourth one on, and the refused
    // blank names and passwords before it must not have created anything.
    for (const Step& step : steps) {
        EXPECT_EQ(Database::IsValidAccount(step.account, step.password), step.valid)
            << step.account << " / " << step.password;
    }
    // One row shows that only the fourth step created an account. This way of creating one writes
    // no account_info row, unlike InsertAccount.
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), 1);
    EXPECT_EQ(Count("SELECT Count(*) FROM account_info"), 0);
    // The stored text carries its iteration count of 1000 and must not contain the password in
    // plain form.
    const std::string stored = Database::ExecuteScalar("SELECT password FROM accounts").AsText();
    EXPECT_NE(stored.find("1000:"), std::string::npos);
    EXPECT_EQ(stored.find("secret"), std::string::npos);

    // The password is still the right one, so only the ban can cause the refusal.
    Database::ExecuteNonQuery("UPDATE accounts SET banned=1 WHERE name='rin'");
    EXPECT_FALSE(Database::IsValidAccount("rin", "secret"));
}

// What the stored password texts of the accounts table must refuse.
TEST(StoredPasswordTextTest, RefusesMalformedStoredTexts) {
    // A malformed text may be refused either by returning false or by throwing SecurityError, and
    // both count as not accepted. Any other exception fails the test.
    const auto accepts = [](const std::string& password, const char* text) {
        try {
            return KelSecurity::ValidatePassword(password, text);
        } catch (const SecurityError&) {
            return false;
        }
    };
    // A known text: PBKDF2-HMAC-SHA1("password", "salt", 2 iterations, 24 bytes).
    const std::string good = "2:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2";
    // The malformed texts are mostly variants of this one. If it were not accepted, their refusal
    // would prove nothing, so the test stops here.
    ASSERT_TRUE(accepts("password", good.c_str()));
    // Beyond the empty text, the entries cover a missing and an extra part, iteration counts that
    // are zero, negative, followed by a letter or too large for 32 bits, a salt with a character
    // outside Base64, and a short and an empty hash.
    const char* malformed[] = {
        "",
        "2:c2FsdA==",
        "2:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2:x",
        "0:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2",
        "-2:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2",
        "2x:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2",
        "99999999999:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2",
        "2:c2Fsd!==:6mwBTcctb4zNHtkqzh1B8NjeiVfK6TE2",
        "2:c2FsdA==:6mwBTcctb4zNHtkqzh1B8NjeiVc=",  // a 20-byte hash part
        "2:c2FsdA==:",
    };
    for (const char* text : malformed) EXPECT_FALSE(accepts("password", text)) << text;
}

}  // namespace
}  // namespace zarvo::test
