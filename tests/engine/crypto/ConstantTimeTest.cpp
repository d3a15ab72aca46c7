/*
 * Checks that the comparison gives the right answer for equal, different and unequally long input;
 * the time it takes is not measured here.
 */
#include "engine/crypto/ConstantTime.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::crypto {
namespace {

TEST(ConstantTime, EqualOnlyForSameLengthAndBytes) {
    using namespace std::string_literals;
    struct Case {
        std::string a, b;
        bool equal;
    };
    // The s suffix keeps the zero bytes inside the strings. Without it "hash\0" would shrink to
    // "hash" and count as equal.
    const Case cases[] = {
        {"", "", true},          {"hash", "hash", true},     {"hash", "hasH", false},
        {"hash", "Hash", false}, {"hash", "hash\0"s, false},  // a prefix is not a match
        {"", "x", false},        {"\0\0"s, "\0"s, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConstantTime::Equals(AsBytes(c.a), AsBytes(c.b)), c.equal) << c.a << " / " << c.b;
        // Swapping the sides puts the shorter input first as well as second.
        EXPECT_EQ(ConstantTime::Equals(AsBytes(c.b), AsBytes(c.a)), c.equal);
    }
}

}  // namespace
}  // namespace engine::crypto
