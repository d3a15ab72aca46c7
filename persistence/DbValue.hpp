#pragma once
// Values that go into and come out of the game database: NULL, a 64-bit integer, a
// double or a text. Reading converts like the database does where a column holds
// another type than asked for, and never fails: NULL reads as 0 or the empty text.
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zarvo {

class DbValue {
public:
    using Storage = std::variant<std::monostate, std::int64_t, double, std::string>;

    DbValue() = default;
    DbValue(std::nullptr_t) {}
    DbValue(bool value) : value_(std::int64_t{value ? 1 : 0}) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) DbValue(I value) : value_(static_cast<std::int64_t>(value)) {}
    DbValue(double value) : value_(value) {}
    DbValue(float value) : value_(static_cast<double>(value)) {}
    DbValue(std::string value) : value_(std::move(value)) {}
    DbValue(std::string_view value) : value_(std::string(value)) {}
    DbValue(const char* value) : value_(std::string(value)) {}
    // No text is NULL.
    DbValue(const std::optional<std::string>& value) {
        if (value) value_ = *value;
    }

    const Storage& Get() const { return value_; }
    bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
    bool IsInteger() const { return std::holds_alternative<std::int64_t>(value_); }
    bool IsReal() const { return std::holds_alternative<double>(value_); }
    bool IsText() const { return std::holds_alternative<std::string>(value_); }

    // Integers as they are; reals truncated toward zero (0 when out of range); texts
    // read as decimal integers (0 when they are not one); NULL as 0.
    std::int64_t AsInt64() const;
    // The low 32 bits, as stored 32-bit fields are narrowed.
    std::int32_t AsInt32() const { return static_cast<std::int32_t>(AsInt64()); }
    double AsDouble() const;
    float AsFloat() const { return static_cast<float>(AsDouble()); }
    // Texts as they are; numbers in decimal; NULL as the empty text.
    std::string AsText() const;
    // Non-zero.
    bool AsBool() const { return AsInt64() != 0; }

    friend bool operator==(const DbValue&, const DbValue&) = default;

private:
    Storage value_;
};

// One named statement parameter, e.g. {"@name", name}.
struct DbParam {
    std::string_view name;
    DbValue value;
};

// One result row, its values in column order. Reading a column that the row does not
// have gives NULL, so a row of an unexpected shape cannot be read out of bounds.
class DbRow {
public:
    DbRow() = default;
    explicit DbRow(std::vector<DbValue> values) : values_(std::move(values)) {}

    std::size_t Size() const { return values_.size(); }
    const DbValue& operator[](std::size_t column) const;
    const std::vector<DbValue>& Values() const { return values_; }

    // Whether the row has at least `columns` columns; a row of `table` with fewer (a file
    // written by other software) is logged, so that the caller can refuse it rather than
    // read it short.
    bool HasColumns(std::size_t columns, std::string_view table) const;

    bool IsNull(std::size_t column) const { return (*this)[column].IsNull(); }
    std::int64_t Int64(std::size_t column) const { return (*this)[column].AsInt64(); }
    std::int32_t Int32(std::size_t column) const { return (*this)[column].AsInt32(); }
    double Double(std::size_t column) const { return (*this)[column].AsDouble(); }
    float Float(std::size_t column) const { return (*this)[column].AsFloat(); }
    std::string Text(std::size_t column) const { return (*this)[column].AsText(); }
    bool Bool(std::size_t column) const { return (*this)[column].AsBool(); }

private:
    std::vector<DbValue> values_;
};

}  // namespace zarvo
