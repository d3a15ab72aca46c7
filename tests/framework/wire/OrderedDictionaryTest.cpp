/*
 * Checks a dictionary that keeps its entries in insertion order while still finding them by key.
 * The tests change it by insertion, assignment and erasure, then compare the key order or the
 * whole content. Order is part of equality here, so expected values must list their entries in the
 * right sequence.
 */
#include "framework/wire/OrderedDictionary.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/wire/Dictionaries.hpp"

namespace zarvo {
namespace {

std::vector<std::string> Keys(const StringDictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : d) keys.push_back(key);
    return keys;
}

TEST(OrderedDictionaryTest, KeysKeepTheirFirstPlace) {
    StringDictionary d{{"z", "1"}, {"a", "2"}, {"z", "3"}};  // a repeated key takes the later value
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"z", "a"}));
    EXPECT_EQ(d.at("z"), "3");

    d["m"] = "4";  // a new key joins at the end
    d["z"] = "5";  // a present one changes in place
    d.insert_or_assign("a", "6");
    EXPECT_FALSE(d.insert({"m", "ignored"}).second);
    EXPECT_FALSE(d.try_emplace("a", "ignored").second);
    EXPECT_EQ(d, (StringDictionary{{"z", "5"}, {"a", "6"}, {"m", "4"}}));
    EXPECT_NE(d, (StringDictionary{{"a", "6"}, {"z", "5"}, {"m", "4"}})) << "equality follows the order";
}

TEST(OrderedDictionaryTest, ErasingKeepsTheOthersFindable) {
    StringDictionary d{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}};
    EXPECT_EQ(d.erase("b"), 1u);
    EXPECT_EQ(d.erase("b"), 0u);
    // Erasing by iterator gives the entry that followed; "b" is already gone, so that is "c".
    const auto next = d.erase(d.find("a"));
    EXPECT_EQ(next->first, "c");
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"c", "d"}));
    // With two entries before it removed, "d" has moved from the fourth place to the second, and
    // the lookup by key must still reach it.
    EXPECT_EQ(d.at("d"), "4");
    // An erased key has lost its old place and joins at the end like a new one.
    d["a"] = "again";
    EXPECT_EQ(Keys(d), (std::vector<std::string>{"c", "d", "a"}));
    EXPECT_EQ(d.find("c")->second, "3");
}

TEST(OrderedDictionaryTest, LookupByViewAndMissingKeys) {
    const StringDictionary d{{"guest", ""}};
    EXPECT_TRUE(d.contains(std::string_view("guest")));
    EXPECT_EQ(d.count("guest"), 1u);
    EXPECT_EQ(d.find("nobody"), d.end());
    EXPECT_THROW((void)d.at("nobody"), std::out_of_range);

    IntDictionary ints{{7, 1}};
    // A missing key starts at 0, so adding 2 stores 2.
    ints[3] += 2;
    EXPECT_EQ(ints, (IntDictionary{{7, 1}, {3, 2}}));
}

}  // namespace
}  // namespace zarvo
