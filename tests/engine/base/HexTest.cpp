/*
 * Checks byte-to-hex conversion both ways: encoding with a chosen case and separator, and strict
 * decoding.
 */
#include "engine/base/Hex.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

TEST(Hex, EncodesEachByteHighHalfFirst) {
    const std::vector<std::uint8_t> bytes{0x00, 0x0a, 0xf0, 0xff};
    EXPECT_EQ(Hex::Encode(bytes), "000af0ff");
    EXPECT_EQ(Hex::Encode(bytes, Hex::Case::Upper), "000AF0FF");
    EXPECT_EQ(Hex::Encode(bytes, Hex::Case::Upper, " "), "00 0A F0 FF");
    EXPECT_EQ(Hex::Encode({}), "");
}

TEST(Hex, DecodesPairsOfEitherCaseAndRefusesTheRest) {
    EXPECT_EQ(Hex::Decode("00aFf0"), (std::vector<std::uint8_t>{0x00, 0xaf, 0xf0}));
    EXPECT_EQ(Hex::Decode(""), std::vector<std::uint8_t>{});
    // Odd lengths fail, as does a bad digit in either half. The colon directly follows '9' in
    // ASCII, so it catches a digit range one too wide.
    for (const char* bad : {"0", "abc", "0g", "g0", " 0", "0x", ":0"}) EXPECT_FALSE(Hex::Decode(bad)) << bad;
}

}  // namespace
}  // namespace engine
