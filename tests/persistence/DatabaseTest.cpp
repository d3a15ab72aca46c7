/*
 * Checks how Database creates, migrates, reopens and refuses its file, and how its statements,
 * transactions and errors behave. Database opens the file at its first call, so many cases first
 * prepare it through a separate engine::sql::Connection and then let an ordinary query trigger the
 * opening. Within a case, ResetForTests must come before the file is replaced or opened again,
 * because the game's connection otherwise stays in use. Results are judged by the rows, by the
 * user_version stored in the file and by the log lines the fixture captures. The last two cases,
 * on the choice of data folder and on DbValue conversions, use no database.
 */
#include "engine/base/Paths.hpp"
#include "engine/sql/Connection.hpp"
#include "persistence/DataFolder.hpp"
#include "tests/persistence/DatabaseFixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <limits>

namespace zarvo::test {
namespace {

using DatabaseTest = DatabaseFixture;

// The rowid order of sqlite_schema is the order in which the tables were created, so a comparison
// with this list also checks that order.
std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const auto& row :
         Database::ExecuteReader("SELECT name FROM sqlite_schema WHERE type='table' ORDER BY rowid")) {
        names.push_back(row.Text(0));
    }
    return names;
}

std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    for (const auto& row :
         Database::ExecuteReader("SELECT name FROM pragma_table_info(@table) ORDER BY cid", {{"@table", table}})) {
        names.push_back(row.Text(0));
    }
    return names;
}

TEST_F(DatabaseTest, FirstUseCreatesTheFileWithEveryTableInOrderAndTheIndexes) {
    // No statement has run yet, so the file must still be missing. The count on characters below
    // is the first use and creates it.
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(Database::Path(), File());

    EXPECT_EQ(Count("SELECT Count(*) FROM characters"), 0);

    EXPECT_TRUE(std::filesystem::exists(File()));
    EXPECT_EQ(TableNames(), (std::vector<std::string>{
                                "characters", "character_inventory", "character_equipment", "character_skills",
                                "character_buffs", "character_quests", "character_orders", "guild_info", "accounts",
                                "store_grants", "character_map", "account_info", "password_reset_codes", "email_confirmation_codes"}));
    // The schema's fifteen entries: fourteen tables and the guild index; the other two
    // indexes keep names and e-mail addresses unique without regard to letter case.
    for (const char* index : {"character_by_guild", "account_by_lower_name", "account_info_by_lower_email"}) {
        // Index names are unique within a database, so the count is 1 or 0, and 0 means the schema
        // step left that index out.
        EXPECT_EQ(Count("SELECT Count(*) FROM sqlite_schema WHERE type='index' AND name=@name", {{"@name", index}}), 1)
            << index;
    }
    // The order matters as much as the names: INSERT statements without a column list and reads of
    // SELECT * by position depend on it.
    EXPECT_EQ(Columns("characters"),
              (std::vector<std::string>{"name", "account", "class", "x", "y", "level", "health", "mana", "strength",
                                        "intelligence", "experience", "skillExperience", "gold", "coins", "pk", "guild",
                                        "guildRank", "online", "deleted"}));
    EXPECT_EQ(Columns("character_inventory"),
              (std::vector<std::string>{"character", "slot", "name", "amount", "petHealth", "petLevel", "petExperience",
                                        "kanghwa", "jinhwa", "opt1", "opt2", "opt3", "opt4", "magic_id"}));
    EXPECT_EQ(Columns("account_info"), (std::vector<std::string>{"name", "selected_character", "email", "token",
                                                                 "is_admin", "is_guest", "is_email_confirm"}));
    // WAL mode lets one connection read while another writes, which the order polls rely on during
    // a save.
    EXPECT_EQ(Database::ExecuteScalar("PRAGMA journal_mode").AsText(), "wal");
}

// The file holds password hashes and tokens: only the user who runs the game may read it.
TEST_F(DatabaseTest, TheDataFolderAndTheFileArePrivate) {
    // With this common mask, new files would usually get mode 644 and folders 755. The stricter
    // modes expected below can then only come from the game's own code and not from the mask of
    // whoever runs the tests. The mask belongs to the whole process, so it is put back right after
    // the file is made.
    const mode_t savedMask = ::umask(022);
    Database::ExecuteScalar("SELECT 1");
    ::umask(savedMask);
    // The mask keeps the set-user, set-group and sticky bits besides the nine usual ones, so the
    // comparisons below also require those to be clear.
    const auto permissions = [](const std::filesystem::path& path) {
        return std::filesystem::status(path).permissions() & std::filesystem::perms::mask;
    };
    // This is mode 700 for the folder and 600 for the file: the owner needs the execute bit to
    // enter the folder, but not on the file.
    EXPECT_EQ(permissions(folder_.Path()), std::filesystem::perms::owner_all);
    EXPECT_EQ(permissions(File()), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(DatabaseTest, ConnectedIsLoggedOnceAtFirstUse) {
    EXPECT_EQ(CountLines("connected to database"), 0);
    Database::ExecuteScalar("SELECT 1");
    Database::ExecuteReader("SELECT 1");
    // Comparing the whole list shows that the second call logged nothing and that no other line
    // came with the first.
    EXPECT_EQ(Lines(), std::vector<std::string>{"[Info | Database] connected to database"});
}

TEST_F(DatabaseTest, ReopeningKeepsRows) {
    Database::ExecuteNonQuery("INSERT INTO guild_info VALUES (@name, @notice)",
                              {{"@name", "용사들"}, {"@notice", "안녕"}});
    // Drops the connection that wrote the row, so the text read below must come from the file
    // through a new one.
    Database::ResetForTests();
    Database::OpenAt(File());
    const auto rows = Database::ExecuteReader("SELECT * FROM guild_info");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Text(0), "용사들");
    EXPECT_EQ(rows[0].Text(1), "안녕");
}

TEST_F(DatabaseTest, AnOlderFileGainsTheAddOnTablesAndKeepsItsOwn) {
    {
        // The inner scope closes this connection before Database opens the same file. The other
        // cases that prepare a file do the same.
        auto old = engine::sql::Connection::Open(File());
        ASSERT_TRUE(old) << old.Error().Message();
        // An older characters table without the pk column, and no add-on tables.
        ASSERT_TRUE(
            old->Exec("CREATE TABLE characters(name TEXT NOT NULL PRIMARY KEY, account TEXT NOT NULL, "
                      "guild TEXT NOT NULL);"
                      "INSERT INTO characters VALUES ('Aria', 'bob', '');"));
    }
    // This is the first Database call of the case, so it opens the old file and adds what is
    // missing before it counts.
    EXPECT_EQ(Count("SELECT Count(*) FROM sqlite_schema WHERE type='table' AND name IN "
                    "('character_map', 'account_info', 'password_reset_codes', 'email_confirmation_codes')"),
              4);
    // A table that already exists is left as it is: it keeps its three columns and its rows, and
    // the newer columns are not added to it.
    EXPECT_EQ(Columns("characters"), (std::vector<std::string>{"name", "account", "guild"}));
    EXPECT_EQ(Database::ExecuteScalar("SELECT account FROM characters WHERE name='Aria'").AsText(), "bob");
}

// The stored user_version of the file, read beside the game's own connection.
std::int64_t FileVersion(const std::filesystem::path& file) {
    // A second connection reads the value from the file itself, so the result does not depend on
    // anything Database remembers.
    auto db = engine::sql::Connection::Open(file);
    EXPECT_TRUE(db);
    auto statement = db->Prepare("PRAGMA user_version");
    EXPECT_TRUE(statement && *statement->Step());
    return statement->GetInt64(0);
}

TEST_F(DatabaseTest, SchemaVersionIsKeptInTheFileAndAVersionZeroFileIsMigrated) {
    Database::ExecuteScalar("SELECT 1");
    // A file made from nothing is given the current version at once, which is why no migration is
    // logged for it.
    EXPECT_EQ(FileVersion(File()), 2);
    EXPECT_EQ(CountLines("migrated"), 0);  // a new file is made, not migrated

    Database::ResetForTests();
    std::filesystem::remove(File());
    {
        // SQLite gives a new file user_version 0, so this stands for a file from before versions
        // were stored. It has only one of the tables, and the migration must create the others
        // around it.
        auto old = engine::sql::Connection::Open(File());
        ASSERT_TRUE(old);
        ASSERT_TRUE(old->Exec("CREATE TABLE guild_info(name TEXT NOT NULL PRIMARY KEY, notice TEXT NOT NULL);"
                              "INSERT INTO guild_info VALUES ('용사들', '안녕');"));
    }
    Database::OpenAt(File());
    EXPECT_EQ(Database::ExecuteScalar("SELECT notice FROM guild_info").AsText(), "안녕");
    EXPECT_EQ(Count("SELECT Count(*) FROM characters"), 0);
    EXPECT_EQ(Count("SELECT Count(*) FROM store_grants"), 0);
    EXPECT_EQ(FileVersion(File()), 2);
    // The captured lines are not cleared by ResetForTests. The two migrations of this case are
    // told apart by their start version, so each message must occur once.
    EXPECT_EQ(CountLines("[Info | Database] schema version 0 migrated to 2"), 1);

    // A file of version 1 gets the store grants' table and keeps its rows.
    Database::ResetForTests();
    {
        auto old = engine::sql::Connection::Open(File());
        ASSERT_TRUE(old);
        // Turns the current file back into one of version 1 by removing the one table that version
        // 2 adds and resetting the number. Without the reset, the file would count as up to date
        // and the table would stay missing.
        ASSERT_TRUE(old->Exec("DROP TABLE store_grants; PRAGMA user_version = 1;"));
    }
    Database::OpenAt(File());
    EXPECT_EQ(Count("SELECT Count(*) FROM store_grants"), 0);
    EXPECT_EQ(Database::ExecuteScalar("SELECT notice FROM guild_info").AsText(), "안녕");
    EXPECT_EQ(CountLines("[Info | Database] schema version 1 migrated to 2"), 1);
}

TEST_F(DatabaseTest, AFailingMigrationLeavesTheFileAsItWas) {
    {
        auto old = engine::sql::Connection::Open(File());
        ASSERT_TRUE(old);
        // An index where the migration puts a table makes its fourth statement fail.
        ASSERT_TRUE(old->Exec("CREATE TABLE t(x); CREATE INDEX character_skills ON t(x);"));
    }
    // The first use runs the migration, and its failure reaches the caller as a StoreError.
    EXPECT_THROW(Database::ExecuteScalar("SELECT 1"), StoreError);
    Database::ResetForTests();
    auto db = engine::sql::Connection::Open(File());
    ASSERT_TRUE(db);
    // The characters table is the first one the migration creates, before the statement that
    // fails. If it is absent, the earlier steps were undone too, and the version below must still
    // be 0 so that the migration can run again later.
    auto tables = db->Prepare("SELECT Count(*) FROM sqlite_schema WHERE name='characters'");
    ASSERT_TRUE(tables && *tables->Step());
    EXPECT_EQ(tables->GetInt64(0), 0) << "the tables made before the failure are rolled back";
    EXPECT_EQ(FileVersion(File()), 0);
}

TEST_F(DatabaseTest, AFileOfANewerSchemaIsRefused) {
    {
        auto newer = engine::sql::Connection::Open(File());
        ASSERT_TRUE(newer);
        // One above the current version 2 is enough to make the file too new.
        ASSERT_TRUE(newer->Exec("PRAGMA user_version = 3"));
    }
    try {
        Database::ExecuteScalar("SELECT 1");
        ADD_FAILURE() << "opened a file of a newer schema";
    } catch (const StoreError& error) {
        // The exception has to name both versions, and the log line below gives the same reason
        // together with the path.
        EXPECT_NE(std::string(error.what()).find("schema version 3, newer than this program's 2"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(CountLines("[Error | Database] cannot open database " + File().string() +
                         ": the file has schema version 3, newer than this program's 2"),
              1);
    // Refusing the file must not write to it: stamping it with 2 would make a newer program
    // migrate it wrongly.
    EXPECT_EQ(FileVersion(File()), 3);
}

TEST_F(DatabaseTest, AnOlderFileWithNamesDifferingInCaseStaysUsable) {
    {
        auto old = engine::sql::Connection::Open(File());
        ASSERT_TRUE(old);
        // The primary key compares names by exact letter case, so 'Bob' and 'bob' can both be
        // stored. A unique index on the lower-case name cannot be built over these two rows.
        ASSERT_TRUE(
            old->Exec("CREATE TABLE accounts(name TEXT NOT NULL PRIMARY KEY, password TEXT NOT NULL, "
                      "banned INTEGER NOT NULL);"
                      "INSERT INTO accounts VALUES ('Bob', 'x', 0), ('bob', 'y', 0);"));
    }
    // Opening goes on without that index and keeps both rows. The problem is reported as one log
    // line, not as an exception that would lock the players out.
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts"), 2);
    EXPECT_EQ(CountLines("[Error | Database] user names differing only in letter case"), 1);
}

TEST_F(DatabaseTest, QueriesOnNothingGiveNoRowsAndCountZero) {
    EXPECT_TRUE(Database::ExecuteReader("SELECT * FROM accounts WHERE name=@name", {{"@name", "nobody"}}).empty());
    // Count(*) gives a row even for an empty table, so the result is the integer 0. A scalar query
    // that finds no row, as the one on names below, gives NULL instead.
    const DbValue count = Database::ExecuteScalar("SELECT Count(*) FROM accounts");
    EXPECT_TRUE(count.IsInteger());
    EXPECT_EQ(count.AsInt64(), 0);
    EXPECT_TRUE(Database::ExecuteScalar("SELECT name FROM accounts").IsNull());
}

TEST_F(DatabaseTest, ValuesRoundTripThroughBoundParameters) {
    const std::string injection = "x'); DROP TABLE accounts; --";
    // The largest 64-bit value cannot be held exactly by a double, so a detour through floating
    // point would show. The 2.5 below has an exact binary form, which allows comparing it with
    // EXPECT_EQ.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    Database::ExecuteNonQuery("CREATE TABLE probe(i INTEGER, d REAL, t TEXT, n TEXT)");
    Database::ExecuteNonQuery("INSERT INTO probe VALUES (@i, @d, @t, @n)",
                              {{"@i", big}, {"@d", 2.5f}, {"@t", injection}, {"@n", nullptr}});
    const auto rows = Database::ExecuteReader("SELECT * FROM probe");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Int64(0), big);
    EXPECT_EQ(rows[0].Float(1), 2.5f);
    EXPECT_EQ(rows[0].Text(2), injection);
    EXPECT_TRUE(rows[0].IsNull(3));
    // A NULL read as text gives the empty string, so IsNull is the way to tell the two apart.
    EXPECT_EQ(rows[0].Text(3), "");
    // Columns the row does not have read as NULL.
    EXPECT_TRUE(rows[0].IsNull(4));
    EXPECT_EQ(rows[0].Int64(99), 0);
    // The DROP TABLE inside the text was stored as a value and not run, so the accounts table is
    // still there.
    EXPECT_EQ(Count("SELECT Count(*) FROM sqlite_schema WHERE name='accounts'"), 1);
}

TEST_F(DatabaseTest, FailedStatementsRaiseWithTheirKindAndLeaveTheConnectionUsable) {
    using Kind = StoreError::ErrorKind;
    struct Case {
        const char* sql;
        const char* parameter;
        Kind kind;
    };
    // The cases run in this order on one connection: an unknown column, a parameter the statement
    // does not have, NULL in a NOT NULL column, an insert that succeeds, and the same insert
    // again, which now meets its own row. Only this last one is a UniqueViolation; the NOT NULL
    // failure counts as Other.
    const Case cases[] = {
        {"SELECT nothing FROM accounts", "@name", Kind::Other},
        {"SELECT * FROM accounts WHERE name=@name", "@missing", Kind::Other},
        {"INSERT INTO accounts VALUES (@name, NULL, 0)", "@name", Kind::Other},
        {"INSERT INTO guild_info VALUES (@name, '')", "@name", Kind::None},
        {"INSERT INTO guild_info VALUES (@name, '')", "@name", Kind::UniqueViolation},
    };
    for (const Case& c : cases) {
        try {
            Database::ExecuteReader(c.sql, {{c.parameter, "a"}});
            // Reached only when nothing was thrown, so it passes just for the case that is
            // expected to succeed.
            EXPECT_EQ(c.kind, Kind::None) << c.sql;
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Kind(), c.kind) << c.sql << ": " << error.what();
        }
    }
    // The statement that failed mid-way holds no values or locks for its next use.
    Database::ExecuteNonQuery("INSERT INTO accounts VALUES (@name, @password, 0)",
                              {{"@name", "a"}, {"@password", "p"}});
    EXPECT_EQ(Count("SELECT Count(*) FROM accounts WHERE name=@name", {{"@name", "a"}}), 1);
}

TEST_F(DatabaseTest, AFailedTransactionIsRolledBackAndLoggedAndTheNextOneWorks) {
    auto insertGuild = [](const char* name) {
        Database::ExecuteNonQuery("INSERT INTO guild_info VALUES (@name, '')", {{"@name", name}});
    };
    // The second insert breaks the primary key. The error has to pass through RunInTransaction to
    // the caller, after the rollback has also removed the first "A".
    EXPECT_THROW(Database::RunInTransaction([&] {
                     insertGuild("A");
                     insertGuild("A");
                 }),
                 StoreError);
    EXPECT_FALSE(Database::InTransaction());
    EXPECT_FALSE(Database::GuildExists("A"));
    EXPECT_EQ(CountLines("[Error | Database] transaction rolled back"), 1);

    // The inner call neither begins nor commits on its own, so "C" is committed together with "B"
    // when the outer block ends.
    Database::RunInTransaction([&] {
        insertGuild("B");
        // Nested transactions join the open one.
        Database::RunInTransaction([&] { insertGuild("C"); });
    });
    EXPECT_TRUE(Database::GuildExists("B"));
    EXPECT_TRUE(Database::GuildExists("C"));
}

TEST_F(DatabaseTest, ATransactionTakesTheWriteLockAtItsStart) {
    Database::RunInTransaction([&] {
        // With no busy timeout, the second connection reports the lock at once. Waiting would be
        // pointless, since the transaction holding the lock cannot end before this block returns.
        auto other = engine::sql::Connection::Open(File(), {.busyTimeout = std::chrono::milliseconds(0)});
        ASSERT_TRUE(other);
        // The transaction has not written anything so far, so Busy can only come from a lock taken
        // at its start.
        auto begin = other->Begin(engine::sql::TransactionMode::Immediate);
        ASSERT_FALSE(begin);
        EXPECT_EQ(begin.Error().Kind(), engine::sql::ErrorKind::Busy);
    });
}

TEST_F(DatabaseTest, AFailureAtOpeningIsRaisedByEveryLaterCall) {
    std::filesystem::create_directories(folder_.Path());
    {
        std::ofstream garbage(File(), std::ios::binary);
        // The file is large enough for a database page but lacks the SQLite header, so it is
        // recognised as no database and reported as Corrupt.
        garbage << std::string(4096, 'z');
    }
    // The second attempt must raise the same kind of error again. The single log line counted
    // below shows that the failure was remembered and not found by opening the file a second time.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Database::ExecuteScalar("SELECT 1");
            ADD_FAILURE() << "opened a file that is no database";
        } catch (const StoreError& error) {
            EXPECT_EQ(error.Kind(), StoreError::ErrorKind::Corrupt);
        }
    }
    EXPECT_EQ(CountLines("[Error | Database] cannot open database"), 1);
    EXPECT_EQ(CountLines("connected to database"), 0);
}

TEST(DataFolderTest, PrefersTheGameFolderThenXdgThenHome) {
    struct Case {
        const char* zarvo;
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // The game's own variable is used as it stands, while the XDG folder gets /zarvo appended. An
    // empty variable counts as unset, and a relative XDG path is passed over in favour of the home
    // folder.
    const Case cases[] = {
        {"/data/z", "/xdg", "/home/u", "/data/z"},
        {nullptr, "/xdg", "/home/u", "/xdg/zarvo"},
        {"", "/xdg", "/home/u", "/xdg/zarvo"},
        {nullptr, "relative", "/home/u", "/home/u/.local/share/zarvo"},
        {nullptr, nullptr, "/home/u", "/home/u/.local/share/zarvo"},
        {nullptr, "relative", nullptr, nullptr},  // the working folder's .zarvo
    };
    // The value is copied because the text getenv points to may change with the next setenv. The
    // optional tells an unset variable from an empty one, so that each can be restored as it was.
    auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto zarvo = saved("ZARVO_DATA_DIR"), xdg = saved("XDG_DATA_HOME"), home = saved("HOME");
    // A null value removes the variable, which is not the same as setting it to an empty text.
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    };
    for (const Case& c : cases) {
        set("ZARVO_DATA_DIR", c.zarvo);
        set("XDG_DATA_HOME", c.xdg);
        set("HOME", c.home);
        // A null expectation stands for the last resort, the .zarvo folder below the current
        // working folder.
        const auto expected = c.expected ? std::filesystem::path(c.expected) : std::filesystem::current_path() / ".zarvo";
        EXPECT_EQ(DataFolder::Path(), expected);
        // The database and the permission keys share the one folder.
        EXPECT_EQ(DataFolder::Path(), engine::Paths::PersistentDataFolder());
    }
    set("ZARVO_DATA_DIR", zarvo ? zarvo->c_str() : nullptr);
    set("XDG_DATA_HOME", xdg ? xdg->c_str() : nullptr);
    set("HOME", home ? home->c_str() : nullptr);
}

TEST(DbValueTest, ConvertsBetweenTheStoredTypes) {
    EXPECT_EQ(DbValue("42").AsInt64(), 42);
    // Text must be a number as a whole: "4x" gives 0 and not the leading 4.
    EXPECT_EQ(DbValue("4x").AsInt64(), 0);
    // Fractions are cut off toward zero, so -3.9 becomes -3 and not -4.
    EXPECT_EQ(DbValue(-3.9).AsInt64(), -3);
    // Values outside the target range give 0 and are not clamped to its limit. The same goes for
    // the next line, where 2 to the power of 40 does not fit into 32 bits.
    EXPECT_EQ(DbValue(1e300).AsInt64(), 0);
    EXPECT_EQ(DbValue(std::int64_t{1} << 40).AsInt32(), 0);
    EXPECT_EQ(DbValue(7).AsText(), "7");
    EXPECT_EQ(DbValue(0.5).AsText(), "0.5");
    EXPECT_EQ(DbValue("0.25").AsDouble(), 0.25);
    EXPECT_EQ(DbValue().AsText(), "");
    // An empty optional becomes NULL, not an empty text, so optional values can be bound as they
    // are.
    EXPECT_TRUE(DbValue(std::optional<std::string>()).IsNull());
    // SQLite has no boolean type, so true is held as the integer 1 and compares equal to it.
    EXPECT_EQ(DbValue(true), DbValue(1));
}

}  // namespace
}  // namespace zarvo::test
