/*
 * Covers prepared statements from binding through stepping to reading columns, on an in-memory
 * database that SetUp builds anew for each test. Parameters are bound by number or by name, then
 * Run executes a statement for its effect, while Step moves a query on by one row and tells
 * whether there is one. Column getters read the current row only and fall back to defaults
 * elsewhere. Binding and preparing report mistakes through a Status rather than by throwing.
 */
#include "engine/sql/Connection.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>  // the wrapper keeps the library's extended result codes

#include <limits>

namespace engine::sql {
namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = Connection::Open(":memory:");
        ASSERT_TRUE(opened) << opened.Error().Message();
        // The connection is moved out of the result into the fixture, so it lives until the test
        // ends or resets it.
        db_.emplace(std::move(*opened));
        ASSERT_TRUE(
            db_->Exec("CREATE TABLE characters (name TEXT NOT NULL PRIMARY KEY, account TEXT, "
                      "gold INTEGER, x REAL, data BLOB);"
                      "CREATE TABLE guilds (id INTEGER PRIMARY KEY, title TEXT NOT NULL UNIQUE)"));
    }
    // For SQL that is expected to compile. Tests of refused SQL call db_->Prepare directly,
    // because this helper takes the value out of the result even after a failed check.
    Statement Prepare(const char* sql) {
        auto st = db_->Prepare(sql);
        EXPECT_TRUE(st) << st.Error().Message();
        return std::move(st).Value();
    }
    std::optional<Connection> db_;
};

TEST_F(StatementTest, BoundTextStaysDataEvenWhenShapedLikeSql) {
    // Pasted into the INSERT text, this name would close the literal, drop the table and comment
    // out the rest. Bound, it must come back unchanged.
    const std::string name = "검객'); DROP TABLE characters; --";
    auto insert = Prepare("INSERT INTO characters (name, account) VALUES (@name, @account)");
    ASSERT_TRUE(insert.BindText("@name", name));
    ASSERT_TRUE(insert.BindText("@account", "' OR '1'='1"));
    ASSERT_TRUE(insert.Run());
    EXPECT_EQ(db_->Changes(), 1);

    auto select = Prepare("SELECT name, account FROM characters WHERE name = ?1");
    // Parameters count from 1 but columns from 0, as in SQLite itself.
    ASSERT_TRUE(select.BindText(1, name));
    auto row = select.Step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(select.GetText(0), name);
    EXPECT_EQ(select.GetText(1), "' OR '1'='1");
    EXPECT_FALSE(*select.Step());
    EXPECT_TRUE(db_->Exec("SELECT count(*) FROM characters"));  // the table is still there
}

TEST_F(StatementTest, ValuesKeepTheirTypes) {
    // The zero bytes at the start and in the middle would cut the value short if it were treated
    // as a C string.
    const std::uint8_t bytes[] = {0x00, 0xFF, 0x00, 0x7F};
    auto insert = Prepare("INSERT INTO characters VALUES (?, ?, ?, ?, ?)");
    ASSERT_TRUE(insert.BindText(1, "a"));
    ASSERT_TRUE(insert.BindNull(2));
    // The smallest 64-bit value shows that nothing on the way narrows the number to 32 bits.
    ASSERT_TRUE(insert.BindInt64(3, std::numeric_limits<std::int64_t>::min()));
    ASSERT_TRUE(insert.BindDouble(4, -12.5));
    ASSERT_TRUE(insert.BindBlob(5, bytes));
    ASSERT_TRUE(insert.Run());
    insert.Reset();
    // SQLite keeps bindings across a reset. Without this call the second row would inherit -12.5
    // in x, because parameter 4 is not bound again; cleared, it is stored as NULL.
    insert.ClearBindings();
    ASSERT_TRUE(insert.BindText(1, ""));
    ASSERT_TRUE(insert.BindInt(3, -7));
    // An empty blob must stay a blob. SQLite binds a null data pointer as NULL, so the wrapper has
    // to treat the empty case separately.
    ASSERT_TRUE(insert.BindBlob(5, {}));
    ASSERT_TRUE(insert.Run());

    // Descending order puts the row named "a" first and the one with the empty name second.
    auto select = Prepare("SELECT name, account, gold, x, data FROM characters ORDER BY name DESC");
    ASSERT_TRUE(*select.Step());
    EXPECT_EQ(select.ColumnCount(), 5);
    EXPECT_EQ(select.ColumnName(2), "gold");
    EXPECT_EQ(select.Type(0), ColumnType::Text);
    EXPECT_TRUE(select.IsNull(1));
    // NULL reads as empty text, so only IsNull or Type can tell it from a stored empty string.
    EXPECT_EQ(select.GetText(1), "");
    EXPECT_EQ(select.GetInt64(2), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(select.Type(3), ColumnType::Float);
    EXPECT_DOUBLE_EQ(select.GetDouble(3), -12.5);
    EXPECT_EQ(select.GetBlob(4), (std::vector<std::uint8_t>{0x00, 0xFF, 0x00, 0x7F}));

    ASSERT_TRUE(*select.Step());
    EXPECT_EQ(select.Type(0), ColumnType::Text);  // the empty text is not NULL
    EXPECT_EQ(select.GetInt(2), -7);
    EXPECT_TRUE(select.IsNull(3));
    EXPECT_EQ(select.Type(4), ColumnType::Blob);
    EXPECT_TRUE(select.GetBlob(4).empty());
    EXPECT_FALSE(*select.Step());
}

TEST_F(StatementTest, GettersOutsideARowOrRangeGiveDefaults) {
    auto select = Prepare("SELECT 42, 'text'");
    EXPECT_EQ(select.GetInt(0), 0);  // before the first step
    ASSERT_TRUE(*select.Step());
    EXPECT_EQ(select.GetInt(0), 42);
    // The query has columns 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(select.GetInt(2), 0);
    EXPECT_EQ(select.GetInt(-1), 0);
    EXPECT_EQ(select.GetText(5), "");
    EXPECT_TRUE(select.IsNull(9));
    EXPECT_FALSE(*select.Step());
    EXPECT_EQ(select.GetText(1), "");  // after the last row
}

TEST_F(StatementTest, ConstraintFailuresKeepTheExtendedCode) {
    auto insert = Prepare("INSERT INTO guilds (title) VALUES (@title)");
    ASSERT_TRUE(insert.BindText("@title", "용사들"));
    ASSERT_TRUE(insert.Run());
    EXPECT_EQ(db_->LastInsertRowId(), 1);
    // Run needs no Reset before it and keeps the bindings, so this second call inserts the same
    // title again and hits the UNIQUE rule.
    const Status again = insert.Run();
    EXPECT_EQ(again.Code(), SQLITE_CONSTRAINT_UNIQUE);
    EXPECT_NE(again.Message().find("UNIQUE"), std::string::npos) << again.Message();

    // The same statement works again after the failure.
    ASSERT_TRUE(insert.BindText("@title", "마법사들"));
    ASSERT_TRUE(insert.Run());
    // SQLite gives a new row the largest id plus one; the failed insert left no row, so the next
    // id is 2 and not 3.
    EXPECT_EQ(db_->LastInsertRowId(), 2);

    auto notNull = Prepare("INSERT INTO guilds (title) VALUES (NULL)");
    EXPECT_EQ(notNull.Run().Code(), SQLITE_CONSTRAINT_NOTNULL);
}

TEST_F(StatementTest, RefusesUnknownParametersAndStatementText) {
    auto insert = Prepare("INSERT INTO guilds (title) VALUES (@title)");
    EXPECT_EQ(insert.BindText("@name", "x").Code(), SQLITE_RANGE);
    EXPECT_EQ(insert.BindText("title", "x").Code(), SQLITE_RANGE);  // the prefix is part of the name
    // The statement has a single parameter, so 1 is the only valid number.
    EXPECT_EQ(insert.BindInt(2, 1).Code(), SQLITE_RANGE);

    // SQLite compiles just the first statement of a text and ignores the rest, so Prepare has to
    // look at the remainder itself. White space after the semicolon, as in the next case, is
    // allowed.
    auto twice = db_->Prepare("SELECT 1; DROP TABLE guilds");
    EXPECT_EQ(twice.Error().Code(), SQLITE_MISUSE);
    EXPECT_TRUE(db_->Prepare("SELECT 1;  \n"));
    // For text without a statement SQLite reports success but yields nothing to run; Prepare turns
    // that into an error.
    EXPECT_EQ(db_->Prepare("  -- nothing").Error().Code(), SQLITE_MISUSE);
    auto broken = db_->Prepare("SELEC 1");
    EXPECT_EQ(broken.Error().Code(), SQLITE_ERROR);
    EXPECT_NE(broken.Error().Message().find("syntax error"), std::string::npos);
    EXPECT_EQ(db_->Prepare("SELECT * FROM missing").Error().Message(), "no such table: missing");
}

TEST_F(StatementTest, StatementsOutliveTheirConnectionObject) {
    auto select = Prepare("SELECT 7");
    db_.reset();  // the connection stays open while the statement needs it
    auto row = select.Step();
    ASSERT_TRUE(row && *row);
    EXPECT_EQ(select.GetInt(0), 7);
}

}  // namespace
}  // namespace engine::sql
