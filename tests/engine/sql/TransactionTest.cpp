/*
 * Checks transactions on a database file, often with a second connection standing in for another
 * process. Begin returns a guard tied to the connection: Commit ends it, and leaving the scope
 * without a commit rolls back. Rows are written through the connection and not through the guard,
 * so the Insert helper takes part in whatever transaction is open. A failed commit or a failed
 * Begin must leave no transaction behind.
 */
#include "engine/sql/Connection.hpp"

#include "tests/engine/sql/TempFolder.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>  // the wrapper keeps the library's extended result codes

namespace engine::sql {
namespace {

using std::chrono::milliseconds;

// The table name is joined into the text because SQL parameters can stand only for values, not for
// names. A failure gives -1, which no real count can equal.
std::int64_t Count(Connection& db, const char* table) {
    auto st = db.Prepare(std::string("SELECT count(*) FROM ") + table);
    if (!st) return -1;
    auto row = st->Step();
    return row && *row ? st->GetInt64(0) : -1;
}

// Returns the first failure of prepare, bind or run. The name is the primary key of saves, so
// inserting it twice is the simple way to make a step fail.
Status Insert(Connection& db, const std::string& name) {
    auto st = db.Prepare("INSERT INTO saves (name) VALUES (@name)");
    if (!st) return st.Error();
    if (Status s = st->BindText("@name", name); !s) return s;
    return st->Run();
}

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = Open();
        ASSERT_TRUE(db_);
        ASSERT_TRUE(db_->Exec("CREATE TABLE IF NOT EXISTS saves (name TEXT NOT NULL PRIMARY KEY)"));
    }
    // Each call opens one more connection to the same file. With a timeout of 0 a lock held
    // elsewhere shows up at once as SQLITE_BUSY instead of after a wait of five seconds.
    std::optional<Connection> Open(milliseconds busy = milliseconds(5000)) {
        auto db = Connection::Open(folder_.Path() / "Database.sqlite", OpenOptions{.busyTimeout = busy});
        EXPECT_TRUE(db) << db.Error().Message();
        if (!db) return std::nullopt;
        return std::move(db).Value();
    }
    // Declared before db_, so it is destroyed after it: the connection closes before the folder is
    // removed.
    test::TempFolder folder_;
    std::optional<Connection> db_;
};

TEST_F(TransactionTest, RollsBackUnlessCommitted) {
    {
        auto tx = db_->Begin();
        ASSERT_TRUE(tx);
        // No commit follows, so the end of this block has to undo the row.
        ASSERT_TRUE(Insert(*db_, "검객"));
        EXPECT_TRUE(db_->InTransaction());
    }
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count(*db_, "saves"), 0);

    auto tx = db_->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(Insert(*db_, "궁수"));
    ASSERT_TRUE(tx->Commit());
    EXPECT_FALSE(tx->IsActive());
    // A finished transaction refuses a second commit, and the row count below is unaffected.
    EXPECT_EQ(tx->Commit().Code(), SQLITE_MISUSE);
    EXPECT_EQ(Count(*db_, "saves"), 1);
}

// A group save that fails half-way must leave nothing open behind it: the next group
// save starts its own transaction and works, and the half of the failed one is undone.
TEST_F(TransactionTest, FailedGroupSaveDoesNotBlockTheNextOne) {
    ASSERT_TRUE(Insert(*db_, "existing"));
    auto failedGroup = [&]() -> Status {
        auto tx = db_->Begin();
        if (!tx) return tx.Error();
        for (const char* name : {"first", "existing", "never"}) {
            // "first" goes in, "existing" breaks the primary key and returns here, and "never" is
            // not reached. The early return destroys tx, which rolls "first" back.
            if (Status s = Insert(*db_, name); !s) return s;
        }
        return tx->Commit();
    };
    EXPECT_EQ(failedGroup().Code(), SQLITE_CONSTRAINT_PRIMARYKEY);
    EXPECT_FALSE(db_->InTransaction());

    // Another process can write at once, and so can the next group save.
    auto other = Open(milliseconds(0));
    ASSERT_TRUE(other);
    // With a timeout of 0 this write would fail at once if the failed group still held the write
    // lock.
    ASSERT_TRUE(Insert(*other, "other process"));
    auto tx = db_->Begin();
    ASSERT_TRUE(tx) << tx.Error().Message();
    ASSERT_TRUE(Insert(*db_, "second"));
    ASSERT_TRUE(tx->Commit());
    EXPECT_EQ(Count(*db_, "saves"), 3);  // existing, other process, second; no "first"
}

TEST_F(TransactionTest, FailedCommitRollsBack) {
    ASSERT_TRUE(
        db_->Exec("CREATE TABLE guilds (name TEXT PRIMARY KEY);"
                  "CREATE TABLE members (name TEXT, guild TEXT REFERENCES guilds(name) "
                  "DEFERRABLE INITIALLY DEFERRED)"));
    auto tx = db_->Begin();
    ASSERT_TRUE(tx);
    ASSERT_TRUE(db_->Exec("INSERT INTO members VALUES ('a', 'no such guild')"));  // checked at commit
    // SQLite leaves the transaction open when a deferred foreign key fails at commit, so Commit
    // has to roll back itself; otherwise the connection would stay inside it.
    const Status commit = tx->Commit();
    EXPECT_EQ(commit.Code(), SQLITE_CONSTRAINT_FOREIGNKEY);
    EXPECT_FALSE(tx->IsActive());
    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(Count(*db_, "members"), 0);
}

TEST_F(TransactionTest, ImmediateTakesTheWriteLockDeferredDoesNot) {
    auto other = Open(milliseconds(0));
    ASSERT_TRUE(other);
    {
        auto reading = db_->Begin(TransactionMode::Deferred);
        ASSERT_TRUE(reading);
        // A deferred transaction takes no lock until its first read; this count makes it a real
        // reader before the other connection writes.
        EXPECT_EQ(Count(*db_, "saves"), 0);
        auto writing = other->Begin(TransactionMode::Immediate);
        ASSERT_TRUE(writing) << writing.Error().Message();  // readers do not stop a writer
        ASSERT_TRUE(Insert(*other, "x"));
        ASSERT_TRUE(writing->Commit());
    }
    // The reading transaction ended with its block, as this connection can hold only one. The
    // default mode takes the write lock right away, so the other Begin fails although nothing has
    // been written yet.
    auto writing = db_->Begin();
    ASSERT_TRUE(writing);
    auto blocked = other->Begin();
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.Error().Code(), SQLITE_BUSY);
    EXPECT_FALSE(other->InTransaction());
}

TEST_F(TransactionTest, NestedBeginIsRefusedAndLeavesTheOuterOne) {
    auto outer = db_->Begin();
    ASSERT_TRUE(outer);
    // The refused inner Begin must not roll back when its result goes away, or the outer
    // transaction would be lost with it.
    auto inner = db_->Begin();
    ASSERT_FALSE(inner);
    EXPECT_NE(inner.Error().Message().find("within a transaction"), std::string::npos);
    ASSERT_TRUE(Insert(*db_, "kept"));
    ASSERT_TRUE(outer->Commit());
    EXPECT_EQ(Count(*db_, "saves"), 1);
}

}  // namespace
}  // namespace engine::sql
