/*
 * Turns numbers into text for the panels. The functions keep no state and build each result in a
 * local buffer or string.
 */
#include "ui/kit/UIText.hpp"

#include <cmath>
#include <cstdio>

namespace zarvo {

std::string UIText::Fixed(double value, int decimals) {
    // NaN is the one value that differs from itself.
    if (!std::isfinite(value)) return value != value ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    double scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    // std::round takes halves away from zero; printf would round them to even.
    const double scaled = std::round(value * scale);
    // The sign is read after rounding, so -0.001 with 2 decimals gives "0.00", not "-0.00".
    const bool negative = scaled < 0;
    const double magnitude = std::fabs(scaled);
    const double whole = std::floor(magnitude / scale);
    // For 12.125 with 2 decimals, scaled is 1213, whole 12 and fraction 13; a fraction of 5 is
    // padded to "05".
    const double fraction = magnitude - whole * scale;
    char buffer[64];
    if (decimals > 0)
        std::snprintf(buffer, sizeof buffer, "%s%.0f.%0*.0f", negative ? "-" : "", whole, decimals, fraction);
    else
        std::snprintf(buffer, sizeof buffer, "%s%.0f", negative ? "-" : "", whole);
    return buffer;
}

std::string UIText::General(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

std::string UIText::Grouped(std::int64_t value) {
    if (value == 0) return "";
    const bool negative = value < 0;
    // The magnitude as unsigned, so the lowest 64-bit value has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: "1234567" gets one at i =
        // 1 and i = 4.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

}  // namespace zarvo
