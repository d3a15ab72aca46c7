#pragma once
// The game's one persistent store: a static facade over the SQLite file
// "Database.sqlite" in the persistent data folder. It holds accounts and their
// information, e-mail confirmation and password-reset codes, characters with their
// items, skills, buffs, quests and saved map, guild notices and coin orders.
//
// The master and every map server on the machine open the same file. Each thread that
// uses the facade has its own connection to it, opened at its first use and kept until
// CloseThisThread or the end of the thread; SQLite's locks order the connections of
// one process as they order those of several. The account stores run their statements
// on the database worker's thread (DatabaseWorker), so the master's main loop runs
// none of them. Connections run in write-ahead-log mode and wait a few seconds for the
// locks of others. Write transactions begin IMMEDIATE and are rolled back and logged
// when any of their statements fails, so one failure never blocks later writes; a
// transaction belongs to the thread that began it.
//
// A database failure is raised as StoreError with its neutral kind (a taken name is
// UniqueViolation); a failure while opening makes every later call, on any thread,
// raise that same error until the file is opened anew (OpenAt).
//
// The queries are grouped by topic: characters (DatabaseCharacters.cpp), accounts (DatabaseAccounts.cpp), codes
// (DatabaseCodes.cpp), guilds (DatabaseGuilds.cpp), coin orders (DatabaseCoinOrders.cpp), store grants
// (DatabaseStoreGrants.cpp).
#include "framework/master/accounts/StoreError.hpp"
#include "persistence/CharacterData.hpp"
#include "persistence/DbValue.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarvo {

class Player;
class IAccountData;
class TarnwellAccountData;

class Database {
public:
    using Params = std::initializer_list<DbParam>;
    using Rows = std::vector<DbRow>;
    using PlayerHook = std::function<void(Player&)>;

    // --- File and connection ---

    // The file in use: the data folder joined with "Database.sqlite", or the file given
    // to OpenAt.
    static std::filesystem::path Path();
    // Switches every thread to `file` and opens it on this one (used by tests and tools).
    // A failure is raised and remembered as a failure at first use is.
    static void OpenAt(const std::filesystem::path& file);
    // Forgets the file, a remembered failure and the "connected" log line; every
    // thread's connection is closed at its next use (this thread's at once), which opens
    // the default file again.
    static void ResetForTests();
    // Closes the calling thread's connection; its next use opens it again.
    static void CloseThisThread();

    // --- Statements; parameters are bound by name ("@name") ---

    // Runs a statement for its effect. For an INSERT, UPDATE or DELETE, the number of rows
    // it changed; other statements leave the count of the last one that changed rows.
    static std::int64_t ExecuteNonQuery(std::string_view sql, Params params = {});
    static std::int64_t ExecuteNonQuery(std::string_view sql, std::span<const DbParam> params);
    // The first column of the first row; NULL when there is no row.
    static DbValue ExecuteScalar(std::string_view sql, Params params = {});
    static DbValue ExecuteScalar(std::string_view sql, std::span<const DbParam> params);
    // Every row, read into memory before the call returns.
    static Rows ExecuteReader(std::string_view sql, Params params = {});
    static Rows ExecuteReader(std::string_view sql, std::span<const DbParam> params);

    // Runs `body` in one write transaction (BEGIN IMMEDIATE ... COMMIT). When the body
    // raises or the commit fails, the transaction is rolled back, the failure logged and
    // raised again. Inside a transaction that is already open, the body simply joins it.
    static void RunInTransaction(const std::function<void()>& body);
    // Whether a transaction is open on the connection.
    static bool InTransaction();

    // --- Extension hooks, run in the order they are listed ---

    // Run once when the database opens, after the template's tables and index exist.
    static void Initialize_Example();
    static void Initialize_MultipleSceneAddOn();

    static void CharacterLoad_Example(Player& player);
    static void CharacterSave_Example(Player& player);
    // The character code adds its hooks here, after the sample ones.
    static void AddCharacterLoadHook(std::string name, PlayerHook hook);
    static void AddCharacterSaveHook(std::string name, PlayerHook hook);
    // At the end of every successful character load.
    static void RunCharacterLoadHooks(Player& player);
    // During every character save, when its snapshot is taken on the main loop (before the
    // worker writes it); a hook sees the player, not the save's transaction.
    static void RunCharacterSaveHooks(Player& player);

    // --- Characters (DatabaseCharacters.cpp) ---

    // True when a character of that name exists, soft-deleted ones included, letter case
    // ignored: such a name stays taken.
    static bool CharacterExists(const std::string& name);
    // Soft delete: the row stays, marked deleted.
    static void CharacterDelete(const std::string& name);
    // The account's live characters, in the order the database yields them.
    static std::vector<std::string> CharactersForAccount(const std::string& account);
    // The same with each character's class.
    static std::vector<std::pair<std::string, std::string>> CharactersAndClassForAccount(const std::string& account);
    // The live character of that name with its rows, saved map and guild, or nothing for a
    // missing or soft-deleted one. Guild members are the live characters of the guild.
    static std::optional<CharacterData> CharacterLoad(const std::string& name);
    // Writes the whole character in one transaction (joining one that is open): the row,
    // the sub-tables (one delete and one insert per row), the saved map. `online` stores the
    // UTC time of the save ("2024-05-01T13:45:09"), else the empty text. A character that
    // was soft-deleted meanwhile is not written (and stays deleted): false.
    static bool CharacterSave(const CharacterData& character, bool online);
    // Saves every character in one transaction, each in a savepoint of its own: a failure
    // is rolled back for that character alone and logged, and the rest are saved. The
    // names of the characters that failed.
    static std::vector<std::string> CharacterSaveMany(std::span<const CharacterData> characters, bool online);
    // Saves the characters in one transaction with no savepoints: all are written or, on a
    // failure, none (the trade partners' save: an item that changed hands is stored on one
    // side only). False when one was soft-deleted meanwhile (the others are written).
    static bool CharacterSaveTogether(std::span<const CharacterData> characters, bool online);
    // Creates a character in one transaction: refused when the name exists (letter case
    // ignored, soft-deleted ones included) or the account has `limit` live characters or
    // more; otherwise saved offline and made the account's selected character.
    static CharacterCreateResult CharacterCreate(const CharacterData& character, std::int32_t limit);
    // The account's character about to enter the world, in one transaction: nothing when it
    // is not one of the account's live characters; otherwise it becomes the selected
    // character, and one that never entered the world is stored on `startScene` at
    // `startPosition` (saved online). The character's map.
    static std::optional<std::string> CharacterPrepareEntry(const std::string& account, const std::string& name,
                                                            const std::string& startScene, float startX, float startY);
    // The sortable UTC text of the `online` column for the current time.
    static std::string OnlineTimeText();

    // --- Accounts, codes, guilds and coin orders ---

    // The account of that exact user name with its information, or nullptr.
    static std::shared_ptr<TarnwellAccountData> MultipleSceneAddOn_GetAccount(const std::string& username);
    // Fills e-mail, token and flags from the `account_info` row of the user name when
    // there is exactly one; returns the record.
    static std::shared_ptr<TarnwellAccountData> MultipleSceneAddOn_GetAccountInfo(
        std::shared_ptr<TarnwellAccountData> record, const std::string& username);
    // The account holding that token, or nullptr; an empty token finds nothing. A record
    // whose `accounts` row is missing comes without user name and password.
    static std::shared_ptr<TarnwellAccountData> MultipleSceneAddOn_GetAccountByToken(const std::string& token);
    // As by token, for the e-mail address.
    static std::shared_ptr<TarnwellAccountData> MultipleSceneAddOn_GetAccountByEmail(const std::string& email);
    // Both rows of a new account in one transaction; a taken name or e-mail address
    // (letter case ignored) raises StoreError and writes nothing.
    static void MultipleSceneAddOn_InsertAccount(const IAccountData& record);
    // Password, e-mail, token and flags, in one transaction.
    static void MultipleSceneAddOn_UpdateAccount(const IAccountData& record);

    static std::optional<std::string> MultipleSceneAddOn_GetEmailConfirmationCode(const std::string& email);
    static std::optional<std::string> MultipleSceneAddOn_GetPasswordResetCode(const std::string& email);
    static void MultipleSceneAddOn_SaveEmailConfirmationCode(const std::string& email, const std::string& code);
    // No code is stored as NULL: the e-mail then has a reset record without a code.
    static void MultipleSceneAddOn_SavePasswordResetCode(const std::string& email,
                                                         const std::optional<std::string>& code);

    // The selected character (the empty text when none is selected), or nothing when the
    // account has no `account_info` row.
    static std::optional<std::string> MultipleSceneAddOn_GetSelectedCharacter(const std::string& username);
    static void MultipleSceneAddOn_SaveSelectedCharacter(const std::string& username, const std::string& character);

    static bool GuildExists(const std::string& guild);
    static void RemoveGuild(const std::string& guild);

    // The coins of the character's unprocessed orders of more than 0 coins, in order id
    // order. In one transaction each is marked processed (only if it still was not, so an
    // order that another process took in between is skipped) and its coins are added to
    // the character's row; the caller then raises the coins it holds in memory. Orders of
    // 0 coins or less stay unprocessed for whoever wrote them.
    static std::vector<std::int64_t> GrabCharacterOrders(const std::string& characterName);

    // --- Store grants (DatabaseStoreGrants.cpp) ---

    // One store transaction that a map server granted.
    struct StoreGrant {
        std::string transactionId;
        std::string productId;
        std::string account;
        std::string character;
        std::int64_t purchaseTime = 0;  // the receipt's, Unix seconds
    };
    // Whether the store transaction was granted before.
    static bool StoreGrantRecorded(const std::string& transactionId);
    // The character (saved online, with the grant in it) and the grant's row in one
    // transaction: both or neither. A transaction granted before raises StoreError
    // (UniqueViolation) and writes nothing; a character soft-deleted meanwhile writes
    // nothing and answers false.
    static bool CharacterSaveWithStoreGrant(const CharacterData& character, const StoreGrant& grant);

    // The single-server account check: true for the right password of an account that is
    // not banned; an unknown name is created with that password and accepted. Empty or
    // blank names and passwords are refused.
    static bool IsValidAccount(const std::string& account, const std::string& password);
    // The same check with its detail: Created when the unknown name was created now; with
    // `mayCreate` false an unknown name is Invalid and nothing is written.
    enum class AccountCheck { Valid, Created, Invalid };
    static AccountCheck CheckAccount(const std::string& account, const std::string& password, bool mayCreate);

    Database() = delete;
};

}  // namespace zarvo
