/*
 * Checks the helpers for text hashing, UTF-16 conversion, number parsing, list search and object
 * search against fixed results. The hash works on UTF-16 units, so UTF-8 text is converted first,
 * and the conversion rules for malformed bytes therefore decide the hash as well. The parsers
 * report failure through a default value and not by throwing. The object search needs the engine's
 * application state, which its test resets before and after.
 */
#include "world/Extensions.hpp"

#include <gtest/gtest.h>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"

#include <limits>
#include <vector>

namespace zarvo {
namespace {

// The hash starts at 23 and for each unit multiplies by 31 and adds the unit. "abc" gives 23 * 31
// + 97 = 810, then 25208, then 781547. These values must not change if stored or exchanged hashes
// are to keep matching.
TEST(Extensions, StableHashCodeMatchesKnownValues) {
    EXPECT_EQ(Extensions::GetStableHashCode(u""), 23);
    EXPECT_EQ(Extensions::GetStableHashCode(u"abc"), 781547);
    EXPECT_EQ(Extensions::GetStableHashCode(u"HealthPotion"), -1861227322);  // wraps to negative
    EXPECT_EQ(Extensions::GetStableHashCode(u"The quick brown fox jumps over the lazy dog"), 1592415452);
}

// One unit is easy to follow: U+AC80 is 44160, and 23 * 31 + 44160 = 44873. The lone FF byte
// becomes U+FFFD, 65533, which gives 66246.
TEST(Extensions, Utf8HashEqualsTheHashOfTheUtf16Form) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"", 23},        {"abc", 781547}, {"검", 44873}, {"레드 포션 (대)", 1079247282},
        {"😀", 1795002},   // U+1F600 counts as the units D83D DE00
        {"\xFF", 66246},  // a malformed byte counts as U+FFFD
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(Extensions::GetStableHashCode(text), hash) << text;
    EXPECT_EQ(Extensions::GetStableHashCode(std::string("레드 포션 (대)")),
              Extensions::GetStableHashCode(u"레드 포션 (대)"));
}

// A sequence that is valid so far but cut short becomes one U+FFFD, as with E2 82. Where the
// second byte already rules the sequence out, as in ED A0 80, every byte is replaced separately.
TEST(Extensions, ToUtf16ReplacesEachMalformedSequenceOnce) {
    EXPECT_EQ(Extensions::ToUtf16("a검😀"), u"a검😀");
    EXPECT_EQ(Extensions::ToUtf16("\xC3"), u"\uFFFD");                                // cut short at the end
    EXPECT_EQ(Extensions::ToUtf16("\xE2\x82x"), u"\uFFFDx");                          // cut short before ASCII
    EXPECT_EQ(Extensions::ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");                      // overlong
    EXPECT_EQ(Extensions::ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");            // a surrogate
    EXPECT_EQ(Extensions::ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
}

// Blanks around the number are skipped, but one unreadable character makes the whole text fail.
// Values outside 32 bits give the default too, and are neither wrapped nor clamped.
TEST(Extensions, ToIntReadsOnlyWholeDecimalNumbers) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"\t-7\r\n", -7},
        {"+5", 5},
        {"007", 7},
        {"-0", 0},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"42a", 0},
        {"a42", 0},
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"+-1", 0},
        {"--1", 0},
        {"1 2", 0},
        {"1.5", 0},
        {"0x10", 0},
        {"1e3", 0},
        {"１２", 0},
        {"2147483648", 0},
        {"-2147483649", 0},
        {"99999999999999999999", 0},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(Extensions::ToInt(text), value) << '"' << text << '"';
    // With the default of 0 a failure looks like a real 0; passing -1 tells them apart.
    EXPECT_EQ(Extensions::ToInt("x", -1), -1);
    EXPECT_EQ(Extensions::ToInt("12", -1), 12);
}

// Both limits of 64 bits are accepted, and one above the maximum falls back to 0.
TEST(Extensions, ToLongCoversTheWholeRange) {
    EXPECT_EQ(Extensions::ToLong(" 9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Extensions::ToLong("-9223372036854775808 "), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(Extensions::ToLong("9223372036854775808"), 0);
    EXPECT_EQ(Extensions::ToLong("5000000000"), 5'000'000'000);
    EXPECT_EQ(Extensions::ToLong("50억"), 0);
}

// FindIndex returns the first match: 16 at index 3, though 23 and 42 match too. No match and an
// empty list both give -1.
TEST(Extensions, FindIndexAndHasDuplicates) {
    const std::vector<int> skills{4, 8, 15, 16, 23, 42};
    EXPECT_EQ(Extensions::FindIndex(skills, [](int v) { return v > 15; }), 3);
    EXPECT_EQ(Extensions::FindIndex(skills, [](int v) { return v < 0; }), -1);
    EXPECT_EQ(Extensions::FindIndex(std::vector<int>{}, [](int) { return true; }), -1);

    EXPECT_FALSE(Extensions::HasDuplicates(skills));
    EXPECT_TRUE(Extensions::HasDuplicates(std::vector<std::string>{"검", "활", "지팡이", "활"}));
    EXPECT_FALSE(Extensions::HasDuplicates(std::vector<int>{}));
}

}  // namespace
}  // namespace zarvo

namespace zarvo {
namespace {

// The first "Target" in depth-first order wins, even though the other one is closer to the root.
TEST(FindRecursivelyTest, RootFirstThenDepthFirstIncludingInactive) {
    engine::Application::Reset();
    auto& root = engine::GameObject::Create("Root");
    auto& a = engine::GameObject::Create("A", &root);
    auto& deep = engine::GameObject::Create("Target", &a);
    auto& b = engine::GameObject::Create("Target", &root);
    a.SetActive(false);
    EXPECT_EQ(Extensions::FindRecursively(root, "Root"), &root);
    EXPECT_EQ(Extensions::FindRecursively(root, "Target"), &deep);  // inside the inactive A, before B
    // The starting object is itself a candidate, so a search can end without looking at children.
    EXPECT_EQ(Extensions::FindRecursively(b, "Target"), &b);
    EXPECT_EQ(Extensions::FindRecursively(root, "Missing"), nullptr);
    engine::Application::Reset();
}

}  // namespace
}  // namespace zarvo
