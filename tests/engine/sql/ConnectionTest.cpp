/*
 * Opens SQLite databases through Connection, mostly as files in a TempFolder, and checks what Open
 * sets up, what it refuses and how failures are reported. TempFolder hands out a path without
 * creating it, so tests that need the folder beforehand make it themselves and the others leave
 * that to Open. Errors travel as a Status that keeps SQLite's extended code and message and sorts
 * them into a neutral ErrorKind. Tests that reopen a file close the first connection by ending its
 * block.
 */
#include "engine/sql/Connection.hpp"

#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>  // the wrapper keeps the library's extended result codes

#include <sys/stat.h>

#include <fstream>

namespace engine::sql {
namespace {

// Gives the first column of the first row as text, and an empty string on failure or when there is
// no row. It checks with EXPECT because ASSERT needs a function returning void. The step result is
// tested twice: once for an error, once for whether a row came.
std::string PragmaText(Connection& db, const char* sql) {
    auto st = db.Prepare(sql);
    EXPECT_TRUE(st) << st.Error().Message();
    if (!st) return {};
    auto row = st->Step();
    return row && *row ? st->GetText(0) : std::string();
}

TEST(Connection, OpenCreatesFolderAndFileWithWalAndForeignKeys) {
    test::TempFolder folder;
    const auto path = folder.Path() / "data" / "nested" / "Database.sqlite";
    auto db = Connection::Open(path);
    ASSERT_TRUE(db) << db.Error().Message();
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(PragmaText(*db, "PRAGMA journal_mode"), "wal");
    // SQLite keeps this setting per connection and usually has it off, so Open has to switch it on
    // each time.
    EXPECT_EQ(PragmaText(*db, "PRAGMA foreign_keys"), "1");
    EXPECT_EQ(PragmaText(*db, "PRAGMA busy_timeout"), "5000");
}

TEST(Connection, ReopeningKeepsRows) {
    test::TempFolder folder;
    const auto path = folder.Path() / "Database.sqlite";
    {
        auto db = Connection::Open(path);
        ASSERT_TRUE(db);
        // Exec runs both statements of the text, unlike Prepare, which takes a single one.
        ASSERT_TRUE(db->Exec("CREATE TABLE IF NOT EXISTS t (v TEXT NOT NULL); INSERT INTO t VALUES ('하나')"));
    }
    // The busy timeout belongs to the connection and is not stored in the file: the first opening
    // used the default of 5000, this one reads back 250.
    auto db = Connection::Open(path, OpenOptions{.busyTimeout = std::chrono::milliseconds(250)});
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Exec("CREATE TABLE IF NOT EXISTS t (v TEXT NOT NULL)"));
    EXPECT_EQ(PragmaText(*db, "SELECT v FROM t"), "하나");
    EXPECT_EQ(PragmaText(*db, "PRAGMA busy_timeout"), "250");
}

TEST(Connection, RefusesAFileThatIsNoDatabase) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.Path());
    const auto path = folder.Path() / "Database.sqlite";
    std::ofstream(path) << "this is not a database file, just some text long enough to look like a header";
    // SQLite itself opens such a file without complaint and notices the bad header only on first
    // access, so Open must touch the file before it reports success.
    auto db = Connection::Open(path);
    ASSERT_FALSE(db);
    EXPECT_EQ(db.Error().Code(), SQLITE_NOTADB);
    EXPECT_FALSE(db.Error().Message().empty());
}

TEST(Connection, RefusesAFolderThatCannotBeMade) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder.Path());
    std::ofstream(folder.Path() / "file") << "x";
    auto db = Connection::Open(folder.Path() / "file" / "Database.sqlite");  // a file where the folder should be
    ASSERT_FALSE(db);
    // The cause lies in the file system, yet the caller still gets an SQLite code to test.
    EXPECT_EQ(db.Error().Code(), SQLITE_CANTOPEN);
}

TEST(Connection, ExecKeepsExtendedCodesAndRefusesHiddenText) {
    auto db = Connection::Open(":memory:");
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->Exec("CREATE TABLE accounts (name TEXT NOT NULL PRIMARY KEY)"));
    ASSERT_TRUE(db->Exec("INSERT INTO accounts VALUES ('bob')"));
    const Status duplicate = db->Exec("INSERT INTO accounts VALUES ('bob')");
    // The extended code holds the primary one in its low byte: 1555 is 6 * 256 + 19, and 19 is
    // SQLITE_CONSTRAINT, which PrimaryCode returns.
    EXPECT_EQ(duplicate.Code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_EQ(duplicate.PrimaryCode(), SQLITE_CONSTRAINT);
    EXPECT_NE(duplicate.Message().find("accounts.name"), std::string::npos) << duplicate.Message();
    // Text behind a NUL would be silently dropped by SQLite.
    EXPECT_EQ(db->Exec(std::string_view("SELECT 1\0DROP TABLE accounts", 29)).Code(), SQLITE_MISUSE);
}

// Of the constraint failures only the unique and primary key ones count as UniqueViolation; the
// rest are Other. Extended codes must follow their primary code, as SQLITE_BUSY_SNAPSHOT does into
// Busy.
TEST(Connection, FailuresCarryTheirNeutralKind) {
    const std::pair<int, ErrorKind> cases[] = {
        {SQLITE_OK, ErrorKind::None},
        {SQLITE_CONSTRAINT_UNIQUE, ErrorKind::UniqueViolation},
        {SQLITE_CONSTRAINT_PRIMARYKEY, ErrorKind::UniqueViolation},
        {SQLITE_CONSTRAINT_NOTNULL, ErrorKind::Other},
        {SQLITE_CONSTRAINT_FOREIGNKEY, ErrorKind::Other},
        {SQLITE_BUSY, ErrorKind::Busy},
        {SQLITE_BUSY_SNAPSHOT, ErrorKind::Busy},
        {SQLITE_LOCKED, ErrorKind::Busy},
        {SQLITE_CORRUPT, ErrorKind::Corrupt},
        {SQLITE_NOTADB, ErrorKind::Corrupt},
        {SQLITE_CANTOPEN, ErrorKind::Other},
        {SQLITE_MISUSE, ErrorKind::Other},
    };
    for (const auto& [code, kind] : cases) EXPECT_EQ(Status(code, "x").Kind(), kind) << code;
}

// Databases hold password hashes and tokens: other local users must not read them.
TEST(Connection, TheFileAndTheFolderItMakesArePrivate) {
    // Keeps only the permission bits, since st_mode also holds the file type.
    const auto mode = [](const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 0777;
    };
    // Under this mask new files would normally get 0644 and new folders 0755, so the tighter modes
    // below must come from Open and not from a strict mask in the environment.
    const mode_t savedMask = ::umask(022);
    test::TempFolder folder;
    const auto path = folder.Path() / "data" / "Database.sqlite";
    {
        auto db = Connection::Open(path);
        ASSERT_TRUE(db) << db.Error().Message();
        // A write is needed for the -wal file to exist, and its mode is checked inside the block
        // because SQLite removes that file when the last connection closes.
        ASSERT_TRUE(db->Exec("CREATE TABLE t (v TEXT)"));
        EXPECT_EQ(mode(path.parent_path()), 0700u);
        EXPECT_EQ(mode(path), 0600u);
        EXPECT_EQ(mode(path.string() + "-wal"), 0600u);  // SQLite copies the file's mode
    }
    // A file left readable by an earlier version is narrowed when it is opened.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    auto again = Connection::Open(path);
    ASSERT_TRUE(again) << again.Error().Message();
    EXPECT_EQ(mode(path), 0600u);
    ::umask(savedMask);
}

}  // namespace
}  // namespace engine::sql
