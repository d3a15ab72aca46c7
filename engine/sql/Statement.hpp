#pragma once
// A prepared statement. Values reach it only through bound parameters, by 1-based index
// or by name (the name with its prefix, e.g. "@name"). Texts and blobs are copied when
// bound. Column getters are 0-based and answer only while Step has a row: outside a row
// or for a column that does not exist they give 0, the empty text or the empty blob.
#include "engine/sql/Status.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::sql {

enum class ColumnType { Integer, Float, Text, Blob, Null };

class Statement {
public:
    Statement(Statement&&) noexcept = default;
    Statement& operator=(Statement&&) noexcept = default;
    ~Statement() = default;

    Status BindInt(int index, std::int32_t value);
    Status BindInt64(int index, std::int64_t value);
    Status BindDouble(int index, double value);
    Status BindText(int index, std::string_view value);
    Status BindBlob(int index, std::span<const std::uint8_t> value);
    Status BindNull(int index);

    Status BindInt(std::string_view name, std::int32_t value);
    Status BindInt64(std::string_view name, std::int64_t value);
    Status BindDouble(std::string_view name, double value);
    Status BindText(std::string_view name, std::string_view value);
    Status BindBlob(std::string_view name, std::span<const std::uint8_t> value);
    Status BindNull(std::string_view name);

    // Advances the statement: true when a row is ready, false when it has finished.
    // After it finished or failed, the next Step starts it again.
    Result<bool> Step();
    // Steps to the end, skipping any rows: for statements run for their effect.
    Status Run();
    // Rewinds for another run; bound values are kept.
    void Reset();
    // Sets every parameter back to NULL.
    void ClearBindings();

    bool HasRow() const { return hasRow_; }
    int ColumnCount() const;
    std::string ColumnName(int column) const;
    ColumnType Type(int column) const;
    bool IsNull(int column) const { return Type(column) == ColumnType::Null; }
    // INTEGER values are 64-bit; GetInt keeps the low 32 bits of them.
    std::int32_t GetInt(int column) const;
    std::int64_t GetInt64(int column) const;
    double GetDouble(int column) const;
    // NULL reads as the empty text. The view lasts until the next Step or Reset.
    std::string GetText(int column) const;
    std::string_view GetTextView(int column) const;
    std::vector<std::uint8_t> GetBlob(int column) const;

    std::string_view Sql() const;

private:
    friend class Connection;
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const;
    };
    Statement(std::shared_ptr<sqlite3> db, sqlite3_stmt* statement);

    Status Check(int code) const;
    Result<int> IndexOf(std::string_view name) const;
    bool ValidColumn(int column) const;

    // Declared first so that the statement is finalized before the connection is released.
    std::shared_ptr<sqlite3> db_;
    std::unique_ptr<sqlite3_stmt, Finalize> statement_;
    bool hasRow_ = false;
};

}  // namespace engine::sql
