/*
 * Checks how 16 bytes become a version 4 GUID text, first with fixed bytes and then with generated
 * ones.
 */
#include "engine/crypto/Guid.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace engine::crypto {
namespace {

TEST(Guid, SetsVersionAndVariantBits) {
    std::array<std::uint8_t, 16> ones{};
    ones.fill(0xFF);
    // The high half of byte 6 becomes 4 and the top two bits of byte 8 become 10, so FF turns into
    // 4f and bf.
    EXPECT_EQ(Guid::FromBytes(ones), "ffffffff-ffff-4fff-bfff-ffffffffffff");
    EXPECT_EQ(Guid::FromBytes({}), "00000000-0000-4000-8000-000000000000");
    std::array<std::uint8_t, 16> counting{};
    for (std::uint8_t i = 0; i < 16; ++i) counting[i] = i;
    // Byte 6 goes from 06 to 46 and byte 8 from 08 to 88; the others appear in order.
    EXPECT_EQ(Guid::FromBytes(counting), "00010203-0405-4607-8809-0a0b0c0d0e0f");
}

TEST(Guid, NewTextsHaveTheVersion4FormAndDiffer) {
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const auto a = Guid::NewText();
    const auto b = Guid::NewText();
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(std::regex_match(*a, form)) << *a;
    EXPECT_TRUE(std::regex_match(*b, form)) << *b;
    EXPECT_NE(*a, *b);
}

}  // namespace
}  // namespace engine::crypto
