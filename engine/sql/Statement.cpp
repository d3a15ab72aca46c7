/*
 * Wraps one prepared SQLite statement: values are bound, Step runs it row by row, and the getters
 * read the current row. `hasRow_` ties these together: Step sets it from each result, Reset clears
 * it, and ValidColumn tests it before a value is read. Binding by name finds the index first and
 * then calls the form that takes an index.
 */
#include "engine/sql/Statement.hpp"

#include <sqlite3.h>

#include <string>

namespace engine::sql {

void Statement::Finalize::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

Statement::Statement(std::shared_ptr<sqlite3> db, sqlite3_stmt* statement)
    : db_(std::move(db)), statement_(statement) {}

// Call it right after the failing call: the message comes from the connection, where a later call
// may replace it.
Status Statement::Check(int code) const { return Status::FromConnection(db_.get(), code); }

Result<int> Statement::IndexOf(std::string_view name) const {
    // SQLite wants a NUL-terminated name, which a string_view does not promise. It answers 0 for
    // an unknown name, as real indexes start at 1.
    const std::string key(name);
    const int index = sqlite3_bind_parameter_index(statement_.get(), key.c_str());
    if (index == 0) return Status(SQLITE_RANGE, "no parameter named " + key);
    return index;
}

Status Statement::BindInt(int index, std::int32_t value) {
    return Check(sqlite3_bind_int(statement_.get(), index, value));
}
Status Statement::BindInt64(int index, std::int64_t value) {
    return Check(sqlite3_bind_int64(statement_.get(), index, value));
}
Status Statement::BindDouble(int index, double value) {
    return Check(sqlite3_bind_double(statement_.get(), index, value));
}
Status Statement::BindText(int index, std::string_view value) {
    // A non-null pointer: a null one would bind NULL instead of the empty text.
    const char* data = value.data() != nullptr ? value.data() : "";
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so `value` may view a
    // temporary.
    return Check(sqlite3_bind_text64(statement_.get(), index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}
Status Statement::BindBlob(int index, std::span<const std::uint8_t> value) {
    // An empty span may hold a null pointer, which would bind NULL instead of an empty blob.
    if (value.empty()) return Check(sqlite3_bind_zeroblob(statement_.get(), index, 0));
    return Check(sqlite3_bind_blob64(statement_.get(), index, value.data(), value.size(), SQLITE_TRANSIENT));
}
Status Statement::BindNull(int index) { return Check(sqlite3_bind_null(statement_.get(), index)); }

// An unknown name binds nothing and gives the SQLITE_RANGE status of IndexOf; the other named
// forms do the same.
Status Statement::BindInt(std::string_view name, std::int32_t value) {
    auto index = IndexOf(name);
    return index ? BindInt(*index, value) : index.Error();
}
Status Statement::BindInt64(std::string_view name, std::int64_t value) {
    auto index = IndexOf(name);
    return index ? BindInt64(*index, value) : index.Error();
}
Status Statement::BindDouble(std::string_view name, double value) {
    auto index = IndexOf(name);
    return index ? BindDouble(*index, value) : index.Error();
}
Status Statement::BindText(std::string_view name, std::string_view value) {
    auto index = IndexOf(name);
    return index ? BindText(*index, value) : index.Error();
}
Status Statement::BindBlob(std::string_view name, std::span<const std::uint8_t> value) {
    auto index = IndexOf(name);
    return index ? BindBlob(*index, value) : index.Error();
}
Status Statement::BindNull(std::string_view name) {
    auto index = IndexOf(name);
    return index ? BindNull(*index) : index.Error();
}

Result<bool> Statement::Step() {
    const int rc = sqlite3_step(statement_.get());
    hasRow_ = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Taken before the reset, while the connection still describes this failure.
    Status error = Check(rc);
    sqlite3_reset(statement_.get());  // ends the failed run; a later Step starts afresh
    return error;
}

// Leaves the statement finished but not reset. SQLite refuses to bind to a statement in that
// state, so call Reset before binding values for another run.
Status Statement::Run() {
    for (;;) {
        auto row = Step();
        if (!row) return row.Error();
        if (!*row) return Status::Ok();
    }
}

void Statement::Reset() {
    hasRow_ = false;
    sqlite3_reset(statement_.get());  // repeats the last step's error, which Step already reported
}

void Statement::ClearBindings() { sqlite3_clear_bindings(statement_.get()); }

int Statement::ColumnCount() const { return sqlite3_column_count(statement_.get()); }

// Guards the SQLite column calls, whose result is undefined without a row or for a column out of
// range. In a row of three columns, 0 to 2 pass.
bool Statement::ValidColumn(int column) const {
    return hasRow_ && column >= 0 && column < sqlite3_data_count(statement_.get());
}

std::string Statement::ColumnName(int column) const {
    // Does not use ValidColumn: names are known before the first Step.
    if (column < 0 || column >= ColumnCount()) return {};
    const char* name = sqlite3_column_name(statement_.get(), column);
    return name != nullptr ? name : "";
}

// Ask for the type before reading the value: a getter may convert it in place, and SQLite leaves
// the type undefined after that. Without a row the answer is Null, so IsNull is true there.
ColumnType Statement::Type(int column) const {
    if (!ValidColumn(column)) return ColumnType::Null;
    switch (sqlite3_column_type(statement_.get(), column)) {
        case SQLITE_INTEGER:
            return ColumnType::Integer;
        case SQLITE_FLOAT:
            return ColumnType::Float;
        case SQLITE_TEXT:
            return ColumnType::Text;
        case SQLITE_BLOB:
            return ColumnType::Blob;
        default:
            return ColumnType::Null;
    }
}

// 4294967297 (2^32 + 1) reads as 1, and 2147483648 as -2147483648.
std::int32_t Statement::GetInt(int column) const { return static_cast<std::int32_t>(GetInt64(column)); }

std::int64_t Statement::GetInt64(int column) const {
    return ValidColumn(column) ? sqlite3_column_int64(statement_.get(), column) : 0;
}

double Statement::GetDouble(int column) const {
    return ValidColumn(column) ? sqlite3_column_double(statement_.get(), column) : 0.0;
}

std::string_view Statement::GetTextView(int column) const {
    if (!ValidColumn(column)) return {};
    const auto* text = sqlite3_column_text(statement_.get(), column);
    if (text == nullptr) return {};
    const int size = sqlite3_column_bytes(statement_.get(), column);  // after column_text, as SQLite asks
    // The explicit size keeps text that holds NUL characters whole.
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

// Copies the text, so unlike the view it outlasts the next Step.
std::string Statement::GetText(int column) const { return std::string(GetTextView(column)); }

std::vector<std::uint8_t> Statement::GetBlob(int column) const {
    if (!ValidColumn(column)) return {};
    const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_.get(), column));
    const int size = sqlite3_column_bytes(statement_.get(), column);
    // SQLite gives a null pointer for a blob of length zero as well as for NULL; only Type tells
    // them apart.
    if (data == nullptr || size <= 0) return {};
    return {data, data + size};
}

// The text as prepared, with parameter names and not their values. The view belongs to the
// statement and ends with it.
std::string_view Statement::Sql() const {
    const char* sql = sqlite3_sql(statement_.get());
    return sql != nullptr ? sql : "";
}

}  // namespace engine::sql
