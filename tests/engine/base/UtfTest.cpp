/*
 * Checks UTF-8 and UTF-16 conversion on valid and malformed text. Broken UTF-8 is replaced and
 * yields valid output, whereas broken UTF-16 is refused.
 */
#include "engine/base/Utf16.hpp"
#include "engine/base/Utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The code point walk and the byte-level decoder replace exactly the same subparts.
TEST(Utf8, CodePointWalkAgreesWithDecode) {
    // The malformed inputs are cut sequences, an overlong form, an encoded surrogate, a value
    // above U+10FFFF and a stray byte.
    for (std::string_view text :
         {"a검😀", "\xC3", "\xE2\x82x", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "ok\xFFok"}) {
        std::string walked;
        Utf8::ForEachCodePoint(text, [&walked](char32_t c) { Utf8::Append(walked, c); });
        EXPECT_EQ(walked, Utf8::Decode(Bytes(text))) << testing::PrintToString(std::string(text));
        EXPECT_TRUE(Utf8::IsValid(Bytes(walked)));
    }
}

TEST(Utf16, LittleEndianRoundTripsEveryPlane) {
    const std::string text = "a\xC3\xA9검😀";
    const auto bytes = Utf16::EncodeLittleEndian(text);
    // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00, stored low byte first as 3D
    // D8 00 DE.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x61, 0x00, 0xE9, 0x00, 0x80, 0xAC, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(Utf16::DecodeLittleEndian(bytes), text);
    EXPECT_EQ(Utf16::FromUtf8(text), u"a\u00E9검😀");
    // Half a unit, a low surrogate alone, and a high surrogate with nothing after it.
    const std::vector<std::uint8_t> odd{0x61}, lone{0x00, 0xDC}, cut{0x3D, 0xD8};
    for (const auto& bad : {odd, lone, cut}) EXPECT_FALSE(Utf16::DecodeLittleEndian(bad));
}

}  // namespace
}  // namespace zarvo
