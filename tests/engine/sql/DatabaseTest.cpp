/*
 * Checks that Database gives callers the same promises as a plain connection: Open creates missing
 * folders, applies its settings and refuses what is no database, while Exec keeps SQLite's
 * extended error codes. Each test opens its own database, on disk in a TempFolder or in memory,
 * and reads settings back through a prepared statement.
 */
#include "engine/sql/Database.hpp"

#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace engine::sql {
namespace {

std::string PragmaText(Database& db, const char* sql) {
    auto st = db.Prepare(sql);
    EXPECT_TRUE(st) << st.Error().Message();
    if (!st) return {};
    auto row = st->Step();
    return row && *row ? st->GetText(0) : std::string();
}

TEST(Database, OpenCreatesFolderAndFileWithWalAndForeignKeys) {
    test::TempFolder folder;
    const auto path = folder.Path() / "data" / "nested" / "Database.sqlite";
    auto db = Database::Open(path);
    ASSERT_TRUE(db) << db.Error().Message();
    EXPECT_TRUE(std::filesystem::exists(path));
    // Write-ahead logging needs a real file; a database opened as ":memory:" would not report
    // "wal" here.
    EXPECT_EQ(PragmaText(*db, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(PragmaText(*db, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(PragmaText(*db, "PRAGMA busy_timeout"), "5000");
}

TEST(Database, ReopeningKeepsRows) {
    test::TempFolder folder;
    const auto path = folder.Path() / "Database.sqlite";
    {
        // The handle lives only in this block, so the row read later must come from the file and
        // not from a connection still open.
        auto db = Database::Open(path);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->Exec("CREATE TABLE IF NOT EXISTS t (v TEXT NOT NULL); INSERT INTO t VALUES ('하나')"));
    }
    // Only the timeout is overridden; 250 read back below shows that the option replaces the
    // default of 5000.
    auto db = Database::Open(path, OpenOptions{.busyTimeout = std::chrono::milliseconds(250)});
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Exec("CREATE TABLE IF NOT EXISTS t (v TEXT NOT NULL)"));
    EXPECT_EQ(PragmaText(*db, "SELECT v FROM t"), "하나");
    EXPECT_EQ(PragmaText(*db, "PRAGMA busy_timeout"), "250");
}

TEST(Database, RefusesAFileThatIsNoDatabase) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.Path());
    const auto path = folder.Path() / "Database.sqlite";
    std::ofstream(path) << "this is not a database file, just some text long enough to look like a header";
    auto db = Database::Open(path);
    ASSERT_FALSE(db);
    // The code must reach the caller from Open itself and not from the first query after it.
    EXPECT_EQ(db.Error().Code(), SQLITE_NOTADB);
    EXPECT_FALSE(db.Error().Message().empty());
}

TEST(Database, RefusesAFolderThatCannotBeMade) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.Path());
    // With a plain file in the folder's place, the missing parent cannot be created.
    std::ofstream(folder.Path() / "file") << "x";
    auto db = Database::Open(folder.Path() / "file" / "Database.sqlite");  // a file where the folder should be
    ASSERT_FALSE(db);
    EXPECT_EQ(db.Error().Code(), SQLITE_CANTOPEN);
}

TEST(Database, ExecKeepsExtendedCodesAndRefusesHiddenText) {
    auto db = Database::Open(":memory:");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Exec("CREATE TABLE accounts (name TEXT NOT NULL PRIMARY KEY)"));
    ASSERT_TRUE(db->Exec("INSERT INTO accounts VALUES ('bob')"));
    const Status duplicate = db->Exec("INSERT INTO accounts VALUES ('bob')");
    // Callers can tell a duplicate key from other constraint failures by this code alone;
    // PrimaryCode below gives the broader class.
    EXPECT_EQ(duplicate.Code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(duplicate.PrimaryCode(), SQLITE_CONSTRAINT);
    EXPECT_NE(duplicate.Message().find("accounts.name"), std::string::npos) << duplicate.Message();
    // Text behind a NUL would be silently dropped by SQLite.
    EXPECT_EQ(db->Exec(std::string_view("SELECT 1\0DROP TABLE accounts", 29)).Code(), SQLITE_MISUSE);
}

}  // namespace
}  // namespace engine::sql
