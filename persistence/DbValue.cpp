/*
 * Converts a stored value to the type a reader asks for and gives rows bounds-checked access. Each
 * conversion tries the alternatives of the variant in turn, the requested type first, and falls
 * through to 0 or the empty text for NULL. The row's typed getters go through operator[] and then
 * these conversions, so a missing column reads just like a stored NULL.
 */
#include "persistence/DbValue.hpp"

#include "persistence/DatabaseLog.hpp"
#include "world/Extensions.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace zarvo {

std::int64_t DbValue::AsInt64() const {
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return *i;
    if (const auto* d = std::get_if<double>(&value_)) {
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double kLimit = 9223372036854775808.0;
        // The test comes before the cast because casting a double that does not fit is undefined
        // behaviour. The bounds differ on purpose: -2^63 fits and passes, 2^63 does not. Within
        // range, 2.9 gives 2 and -2.9 gives -2.
        if (!std::isfinite(*d) || *d >= kLimit || *d < -kLimit) return 0;
        return static_cast<std::int64_t>(*d);
    }
    if (const auto* s = std::get_if<std::string>(&value_)) return Extensions::ToLong(*s, 0);
    return 0;
}

double DbValue::AsDouble() const {
    if (const auto* d = std::get_if<double>(&value_)) return *d;
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return static_cast<double>(*i);
    if (const auto* s = std::get_if<std::string>(&value_)) {
        double result = 0;
        const char* begin = s->data();
        const char* end = begin + s->size();
        auto [ptr, ec] = std::from_chars(begin, end, result);
        // The whole text must be a number: "1.5" gives 1.5, but "1.5x" stops before the end and
        // gives 0, as does " 1.5", since from_chars skips no blanks.
        return ec == std::errc() && ptr == end ? result : 0.0;
    }
    return 0.0;
}

std::string DbValue::AsText() const {
    if (const auto* s = std::get_if<std::string>(&value_)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value_)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&value_)) {
        char buffer[32];
        // The shortest form that reads back as the same double takes at most 24 characters, so 32
        // suffice. No terminator is written, hence the string is built from the range up to ptr.
        auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return ec == std::errc() ? std::string(buffer, ptr) : std::string();
    }
    return {};
}

const DbValue& DbRow::operator[](std::size_t column) const {
    // Static because a reference to it is returned, which must outlive the call.
    static const DbValue kNull;
    return column < values_.size() ? values_[column] : kNull;
}

bool DbRow::HasColumns(std::size_t columns, std::string_view table) const {
    if (Size() >= columns) return true;
    DatabaseLog::Error("table " + std::string(table) + " has " + std::to_string(Size()) + " columns where " +
                       std::to_string(columns) + " are read; row ignored");
    return false;
}

}  // namespace zarvo
