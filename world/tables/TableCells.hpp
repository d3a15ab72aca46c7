#pragma once
// Conversions of data-table cells: a decimal whole number or a decimal number, with blanks
// allowed around it; none for anything else (a quoted cell, trailing letters, overflow).
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zarvo::cells {

inline std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

inline std::optional<std::int32_t> Int(std::string_view cell) {
    cell = Trim(cell);
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size()) return std::nullopt;
    return value;
}

inline std::optional<float> Float(std::string_view cell) {
    cell = Trim(cell);
    if (!cell.empty() && cell.front() == '+') cell.remove_prefix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace zarvo::cells
