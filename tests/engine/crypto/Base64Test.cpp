/*
 * Checks Base64 in both directions with the published vectors and with binary data, and then
 * checks that decoding is strict. Malformed text gives an empty result; it is not repaired or
 * skipped over.
 */
#include "engine/crypto/Base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::crypto {
namespace {

// Inputs of 0 to 6 bytes run through the three possible endings: no padding, two signs and one
// sign.
TEST(Base64, EncodesAndDecodesRfc4648Vectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64::Encode(AsBytes(plain)), encoded);
        const auto decoded = Base64::Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
    // These lengths leave 1, 2, 0 and 1 bytes over after groups of three, so each kind of ending
    // is met with bytes outside ASCII. Only 256 includes the value 0xFF.
    for (std::size_t size : {253u, 254u, 255u, 256u}) {
        const ByteView part = ByteView(all).first(size);
        const auto decoded = Base64::Decode(Base64::Encode(part));
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), part.begin(), part.end())) << size;
    }
}

TEST(Base64, RefusesMalformedText) {
    for (const char* bad : {
             "Zg=",       // length not a multiple of four
             "Zg",        //
             "Zm9vY",     //
             "Z===",      // too much padding
             "====",      //
             "Zg=a",      // padding inside the text
             "Zg==Zg==",  //
             "Zm9vYmFy====",
             "Zm 9",    // blanks
             "Zm9v\n",  //
             "Zm9v\r\nYg==",
             "Zm-9",         // URL-safe alphabet is not this one
             "Zm_9",         //
             "Zm9\xC3\xA9",  // non-ASCII
         }) {
        EXPECT_FALSE(Base64::Decode(bad)) << bad;
    }
    // The length is given because a plain C string would end at the zero byte, and the decoder
    // would see just "Zm".
    EXPECT_FALSE(Base64::Decode(std::string_view("Zm\0v", 4)));
}

}  // namespace
}  // namespace engine::crypto
