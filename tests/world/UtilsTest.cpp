/*
 * Checks helpers that turn plain values into text, limits, yes-or-no answers or hashes. The tests
 * share no fixture and no state, so they can run in any order. Where many inputs follow one rule,
 * a table pairs each input with its expected result and a loop names the failing input. The cases
 * lean towards the edges: not-a-number, infinity, reversed ranges, empty text and characters
 * outside ASCII.
 */
#include "world/Utils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvo {
namespace {

TEST(Utils, PrettySeconds) {
    // Hours, minutes and seconds each bring their own leading blank and units of zero are left
    // out, so 3600 gives " 1h" but 86400 gives "1d". A zero, negative or not-a-number duration
    // gives "0s" without the blank.
    const std::pair<double, const char*> cases[] = {
        {0, "0s"},
        {-5, "0s"},
        {std::nan(""), "0s"},
        {0.0004, "0s"},     // rounds to 0 ms
        {0.0005, " 0.0s"},  // rounds to 1 ms
        {0.05, " 0.0s"},    // 50 ms make a tenth of 0
        {1.5, " 1.5s"},
        {2.25, " 2.2s"},  // tenths are cut
        {2.25f, " 2.2s"},
        {1, " 1s"},
        {59.9996, " 1m"},  // rounding carries into the minute
        {90, " 1m 30s"},
        {3600, " 1h"},
        {3661, " 1h 1m 1s"},
        {86400, "1d"},
        {90061.5, "1d 1h 1m 1.5s"},
        {172800 + 120, "2d 2m"},
    };
    // The infinite case below shows the cap: 104166666666 days and 16 hours are exactly
    // 9,000,000,000,000,000 seconds, which still fits a signed 64-bit integer when counted in
    // milliseconds.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(Utils::PrettySeconds(seconds), text) << seconds;
    // Durations beyond the 64-bit millisecond range are capped instead of overflowing.
    EXPECT_EQ(Utils::PrettySeconds(std::numeric_limits<double>::infinity()), "104166666666d 16h");
}

TEST(Utils, ClampChecksTheMinimumFirst) {
    EXPECT_EQ(Utils::Clamp(5, 0, 10), 5);
    EXPECT_EQ(Utils::Clamp(-1, 0, 10), 0);
    EXPECT_EQ(Utils::Clamp(11, 0, 10), 10);
    // These values do not fit 32 bits, so the call must work in 64 bits from its arguments to its
    // result.
    EXPECT_EQ(Utils::Clamp(5'000'000'000, 0, 4'000'000'000), 4'000'000'000);
    EXPECT_EQ(Utils::Clamp(std::numeric_limits<std::int64_t>::min(), -3, 3), -3);
    // A reversed range: below min gives min, else above max gives max.
    EXPECT_EQ(Utils::Clamp(5, 10, 0), 10);
    // 15 is not below the minimum 10, so the second check runs and finds it above the maximum 0.
    EXPECT_EQ(Utils::Clamp(15, 10, 0), 0);
}

// The whole text has to be blank: one letter after any number of spaces makes the answer false.
TEST(Utils, IsNullOrWhiteSpace) {
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace(std::nullopt));
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace(""));
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace("   "));
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace(" \t\r\n\v\f"));
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace("\xE3\x80\x80 \xC2\xA0"));  // ideographic and no-break space
    EXPECT_FALSE(Utils::IsNullOrWhiteSpace(" a "));
    EXPECT_FALSE(Utils::IsNullOrWhiteSpace("가"));
    EXPECT_FALSE(Utils::IsNullOrWhiteSpace("\xE3\x80\x80가"));
    const std::string name = "  ";
    EXPECT_TRUE(Utils::IsNullOrWhiteSpace(name));
}

// A noun is a capital A-Z with the lower-case letters that follow it, so any other character ends
// it: "검Sword의Shield" gives "Sword" and "Shield". With a single capital both calls return the same
// noun, and with none both return empty text.
TEST(Utils, ParseFirstAndLastNoun) {
    struct Case {
        const char* text;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"HealthPotion", "Health", "Potion"},
        {"bigRedApple", "Red", "Apple"},
        {"ABC", "A", "C"},
        {"X", "X", "X"},
        {"abc", "", ""},
        {"", "", ""},
        {"검Sword의Shield", "Sword", "Shield"},
        {"Élan Vital", "Vital", "Vital"},  // only A-Z count as capitals
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utils::ParseFirstNoun(c.text), c.first) << c.text;
        EXPECT_EQ(Utils::ParseLastNoun(c.text), c.last) << c.text;
    }
}

// Forty hex digits are 20 bytes. The result depends on nothing but the text and the salt, so a
// change to the iteration count, the hash or the way text becomes bytes shows up here; the second
// case covers non-ASCII input.
TEST(Utils, Pbkdf2HashIsFortyUpperCaseHexDigits) {
    EXPECT_EQ(Utils::PBKDF2Hash("password", "salt"), "A2C13720DB8D64D48952F68F7031C1D31EFDAB1C");
    EXPECT_EQ(Utils::PBKDF2Hash("비밀번호123", "go_quirm_58_vend김철수"), "84565655B1D1F012158F2708850E4F1A223EAD38");
}

}  // namespace
}  // namespace zarvo
