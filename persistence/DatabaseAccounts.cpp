// The database's queries on accounts, their information and selected character, and the
// single-server account check.
#include "framework/master/accounts/IAccountData.hpp"
#include "framework/security/PasswordHash.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseLog.hpp"
#include "persistence/TarnwellAccountData.hpp"
#include "world/Utils.hpp"

namespace zarvo {
namespace {

// Columns of the tables read with SELECT *, by position.
constexpr std::size_t kAccountsColumns = 2;     // name, password
// Both tables are read by position, so these counts and the fixed indices below depend on the
// column order in the schema; a column moved or inserted in the middle shifts the values without
// any error from SQL.
constexpr std::size_t kAccountInfoColumns = 7;  // name, selected_character, email, token, three flags

// Absent texts (no token, no e-mail address) are stored as NULL, so that they never
// match a lookup and never collide in a unique index.
DbValue TextOrNull(const std::string& text) { return text.empty() ? DbValue() : DbValue(text); }

// Reads up to index 6, so callers check the row against `kAccountInfoColumns` first. User name and
// password are left as they were, and the selected character at index 1 is skipped because
// `MultipleSceneAddOn_GetSelectedCharacter` reads it separately.
void FillFromInfoRow(TarnwellAccountData& record, const DbRow& row) {
    record.SetEmail(row.Text(2));
    record.SetToken(row.Text(3));
    record.SetIsAdmin(row.Bool(4));
    record.SetIsGuest(row.Bool(5));
    record.SetIsEmailConfirmed(row.Bool(6));
}

// The account of an `account_info` lookup that must give exactly one row.
std::shared_ptr<TarnwellAccountData> AccountFromInfoRows(const Database::Rows& rows) {
    // Two or more matches count as no match, so an ambiguous token or address never picks one of
    // several accounts.
    if (rows.size() != 1 || !rows[0].HasColumns(kAccountInfoColumns, "account_info")) return nullptr;
    const DbRow& info = rows[0];
    auto record = std::make_shared<TarnwellAccountData>();
    FillFromInfoRow(*record, info);
    // The lookup had no user name to start from; column 0 of the information row supplies it and
    // links the two tables.
    const auto accounts = Database::ExecuteReader("SELECT * FROM accounts WHERE name=@name", {{"@name", info[0]}});
    if (accounts.size() == 1 && accounts[0].HasColumns(kAccountsColumns, "accounts")) {
        record->SetUsername(accounts[0].Text(0));
        record->SetPassword(accounts[0].Text(1));
    }
    return record;
}

}  // namespace

// An account without an `account_info` row is still returned, with e-mail, token and flags as the
// constructor left them. `CheckAccount` creates such accounts, since it writes to `accounts`
// alone.
std::shared_ptr<TarnwellAccountData> Database::MultipleSceneAddOn_GetAccount(const std::string& username) {
    const auto rows = ExecuteReader("SELECT * FROM accounts WHERE name=@name", {{"@name", username}});
    if (rows.size() != 1 || !rows[0].HasColumns(kAccountsColumns, "accounts")) return nullptr;
    auto record = std::make_shared<TarnwellAccountData>();
    record->SetUsername(rows[0].Text(0));
    record->SetPassword(rows[0].Text(1));
    return MultipleSceneAddOn_GetAccountInfo(std::move(record), username);
}

std::shared_ptr<TarnwellAccountData> Database::MultipleSceneAddOn_GetAccountInfo(
    std::shared_ptr<TarnwellAccountData> record, const std::string& username) {
    // A null record is tolerated: the query still runs, nothing is filled in, and null is
    // returned.
    const auto rows = ExecuteReader("SELECT * FROM account_info WHERE name=@name", {{"@name", username}});
    if (record && rows.size() == 1 && rows[0].HasColumns(kAccountInfoColumns, "account_info")) {
        FillFromInfoRow(*record, rows[0]);
    }
    return record;
}

std::shared_ptr<TarnwellAccountData> Database::MultipleSceneAddOn_GetAccountByToken(const std::string& token) {
    if (token.empty()) return nullptr;
    return AccountFromInfoRows(ExecuteReader("SELECT * FROM account_info WHERE token=@token", {{"@token", token}}));
}

// SQLite's built-in lower() folds ASCII letters only: "Bob@x" finds "bob@x", while accented
// letters must match exactly.
std::shared_ptr<TarnwellAccountData> Database::MultipleSceneAddOn_GetAccountByEmail(const std::string& email) {
    if (email.empty()) return nullptr;
    // Through the index on lower(email): addresses are compared without letter case.
    return AccountFromInfoRows(
        ExecuteReader("SELECT * FROM account_info WHERE lower(email)=lower(@email)", {{"@email", email}}));
}

// The password text is stored just as the record holds it. The login check later hands that text
// to `PasswordHash::ValidatePassword`, so the record must already carry the hash, not the plain
// password.
void Database::MultipleSceneAddOn_InsertAccount(const IAccountData& record) {
    RunInTransaction([&] {
        // No column list is given, so the values must follow the table's order; the final 0 is the
        // `banned` flag that `CheckAccount` reads.
        ExecuteNonQuery("INSERT INTO accounts VALUES (@name, @password, 0)",
                        {{"@name", record.Username()}, {"@password", record.Password()}});
        ExecuteNonQuery(
            "INSERT INTO account_info VALUES (@name, @selected_character, @email, @token, @is_admin, @is_guest, "
            "@is_email_confirm)",
            {{"@name", record.Username()},
             {"@selected_character", ""},
             {"@email", TextOrNull(record.Email())},
             {"@token", TextOrNull(record.Token())},
             {"@is_admin", record.IsAdmin()},
             {"@is_guest", record.IsGuest()},
             {"@is_email_confirm", record.IsEmailConfirmed()}});
    });
}

// The user name is the key and cannot be changed here; the ban flag and the selected character
// keep their values. A name without a row changes nothing and raises no error, because the row
// counts are not looked at.
void Database::MultipleSceneAddOn_UpdateAccount(const IAccountData& record) {
    RunInTransaction([&] {
        ExecuteNonQuery("UPDATE accounts SET password=@password WHERE name=@name",
                        {{"@password", record.Password()}, {"@name", record.Username()}});
        ExecuteNonQuery(
            "UPDATE account_info SET email=@email, token=@token, is_admin=@is_admin, is_guest=@is_guest, "
            "is_email_confirm=@is_email_confirm WHERE name=@name",
            {{"@email", TextOrNull(record.Email())},
             {"@token", TextOrNull(record.Token())},
             {"@is_admin", record.IsAdmin()},
             {"@is_guest", record.IsGuest()},
             {"@is_email_confirm", record.IsEmailConfirmed()},
             {"@name", record.Username()}});
    });
}

std::optional<std::string> Database::MultipleSceneAddOn_GetSelectedCharacter(const std::string& username) {
    const auto rows = ExecuteReader("SELECT * FROM account_info WHERE name=@name", {{"@name", username}});
    if (rows.size() != 1 || !rows[0].HasColumns(kAccountInfoColumns, "account_info")) return std::nullopt;
    return rows[0].Text(1);
}

// Whether the character exists or belongs to the account is not checked here, and an unknown user
// name is silently ignored.
void Database::MultipleSceneAddOn_SaveSelectedCharacter(const std::string& username, const std::string& character) {
    ExecuteNonQuery("UPDATE account_info SET selected_character=@selected_character WHERE name=@name",
                    {{"@selected_character", character}, {"@name", username}});
}

namespace {

// A damaged stored text never validates.
bool PasswordMatches(const std::string& password, const std::string& stored) {
    // Turning the error into false keeps it from leaving the transaction body in `CheckAccount`,
    // where it would be raised to the caller instead of giving Invalid. Exceptions of other types
    // still pass through.
    try {
        return PasswordHash::ValidatePassword(password, stored);
    } catch (const SecurityError& e) {
        DatabaseLog::Warn(std::string("stored password text is malformed: ") + e.what());
        return false;
    }
}

}  // namespace

// This can write: an unknown name is created, and Created counts as accepted just as Valid does.
bool Database::IsValidAccount(const std::string& account, const std::string& password) {
    return CheckAccount(account, password, true) != AccountCheck::Invalid;
}

Database::AccountCheck Database::CheckAccount(const std::string& account, const std::string& password,
                                              bool mayCreate) {
    if (Utils::IsNullOrWhiteSpace(account) || Utils::IsNullOrWhiteSpace(password)) return AccountCheck::Invalid;
    AccountCheck check = AccountCheck::Invalid;
    // Lookup and insert share one write transaction, so no other connection can add the name
    // between them. A `return` inside the body ends it normally and commits; `check` then keeps
    // the value it had.
    RunInTransaction([&] {
        const auto rows = ExecuteReader("SELECT password, banned FROM accounts WHERE name=@name", {{"@name", account}});
        if (rows.size() == 1) {
            // The ban is tested first, so a banned account skips the hash validation and gets the
            // same Invalid as a wrong password.
            if (rows[0].Int64(1) == 0 && PasswordMatches(password, rows[0].Text(0))) check = AccountCheck::Valid;
            return;
        }
        if (!rows.empty() || !mayCreate) return;
        const std::string hash = PasswordHash::CreateHash(password);
        // With "Anna" stored, a check of "anna" finds no row above, and the insert then breaks the
        // unique index. Caught inside the body, this leaves `check` at Invalid and the transaction
        // ends normally; any other error is rethrown, which rolls back.
        try {
            ExecuteNonQuery("INSERT INTO accounts VALUES (@name, @password, 0)",
                            {{"@name", account}, {"@password", hash}});
            check = AccountCheck::Created;
        } catch (const StoreError& error) {
            // The name is taken in another letter case.
            if (error.Kind() != StoreError::ErrorKind::UniqueViolation) throw;
        }
    });
    return check;
}

}  // namespace zarvo
