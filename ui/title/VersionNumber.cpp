/*
 * Turns version text into a list of numbers and orders two such lists. FromVersionFile cuts the
 * wanted piece out of a file and hands it to Parse, so both sources obey the same strict format,
 * and Compare works on the parsed parts alone.
 */
#include "ui/title/VersionNumber.hpp"

#include <algorithm>
#include <charconv>

namespace zarvo {
namespace {

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<VersionNumber> VersionNumber::Parse(std::string_view text) {
    text = Trim(text);
    if (text.empty()) return std::nullopt;
    VersionNumber v;
    std::size_t start = 0;
    while (true) {
        // Without a further dot, find gives npos and the minimum turns it into the text's end,
        // which marks the last part.
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view part = text.substr(start, dot - start);
        // An empty part fails too, so "1..2", ".5" and "1." are all rejected.
        if (part.empty() || !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A part above 4294967295 ends here with a range error instead of wrapping.
        if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
        v.parts_.push_back(value);
        if (dot == text.size()) return v;
        start = dot + 1;
    }
}

std::optional<VersionNumber> VersionNumber::FromVersionFile(std::string_view body) {
    const std::size_t first = body.find('=');
    if (first == std::string_view::npos) return std::nullopt;
    const std::size_t second = body.find('=', first + 1);
    // For "a=1.2=b" the signs stand at 1 and 5, so 5 - 1 - 1 = 3 characters, "1.2", are parsed.
    return Parse(body.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
}

int VersionNumber::Compare(const VersionNumber& other) const {
    const std::size_t n = std::max(parts_.size(), other.parts_.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = i < parts_.size() ? parts_[i] : 0;
        const std::uint32_t b = i < other.parts_.size() ? other.parts_[i] : 0;
        // The first differing part decides: 1.2 against 1.2.1 compares 0 with 1 in the third round
        // and gives -1.
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

}  // namespace zarvo
