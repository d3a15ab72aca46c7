/*
 * Decides which names and e-mail addresses are acceptable by scanning their code points.
 * IsCleanText and IsEmailText first require valid UTF-8 and then walk the text; names also refuse
 * format characters, which are found by binary search in kFormat. The functions keep no state.
 */
#include "framework/master/accounts/AccountText.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <span>

#include "engine/base/Utf16.hpp"
#include "engine/base/Utf8.hpp"

namespace zarvo {
namespace {

struct Range {
    char32_t first, last;
};

// Unicode's format characters (category Cf), as of Unicode 15.
constexpr Range kFormat[] = {
    {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
    {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
    {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F},
};

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The wire's text decoder turns every malformed sequence into this character,
// so a text that holds it came as invalid UTF-8.
bool IsReplacement(char32_t c) { return c == Utf8::kReplacement; }

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

bool AccountText::IsControlOrFormat(char32_t c) {
    if (IsControl(c)) return true;
    // Needs kFormat sorted and without overlaps. For 0x200D the search stops at the range starting
    // 0x202A, and the one before it, 0x200B to 0x200F, contains the value; 0x2070 lies past the
    // end of 0x2066 to 0x206F and is refused as a match.
    const auto* it = std::upper_bound(std::begin(kFormat), std::end(kFormat), c,
                                      [](char32_t value, const Range& range) { return value < range.first; });
    return it != std::begin(kFormat) && c <= std::prev(it)->last;
}

bool AccountText::IsCleanText(std::string_view text) {
    if (!Utf8::IsValid(Bytes(text))) return false;
    bool clean = true;
    Utf8::ForEachCodePoint(text, [&](char32_t c) { clean = clean && !IsControlOrFormat(c) && !IsReplacement(c); });
    return clean;
}

bool AccountText::IsEmailText(std::string_view email) {
    // The size test comes first, so an overlong text is not scanned.
    if (email.size() > kMaxEmailBytes || std::count(email.begin(), email.end(), '@') != 1) return false;
    if (!Utf8::IsValid(Bytes(email))) return false;
    bool clean = true;
    Utf8::ForEachCodePoint(email, [&](char32_t c) { clean = clean && !IsControl(c) && !IsReplacement(c); });
    return clean;
}

// Not the byte count: "é" takes two bytes but counts 1, and a character above U+FFFF counts 2.
std::size_t AccountText::TextUnits(std::string_view text) { return Utf16::EncodeLittleEndian(text).size() / 2; }

}  // namespace zarvo
