#include "engine/crypto/Pbkdf2.hpp"

#include "tests/engine/crypto/TestHex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::crypto {
namespace {

using test::ToHex;

struct Rfc6070Case {
    std::string password;
    std::string salt;
    std::uint32_t iterations;
    std::size_t length;
    const char* expected;
};

TEST(Pbkdf2, MatchesRfc6070Vectors) {
    using namespace std::string_literals;
    const Rfc6070Case cases[] = {
        {"password", "salt", 1, 20, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
        {"password", "salt", 2, 20, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
        {"password", "salt", 4096, 20, "4b007901b765489abead49d926f721d065a429c1"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {"pass\0word"s, "sa\0lt"s, 4096, 16, "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& c : cases) {
        const auto key = Pbkdf2::HmacSha1(AsBytes(c.password), AsBytes(c.salt), c.iterations, c.length);
        ASSERT_TRUE(key) << c.iterations;
        EXPECT_EQ(ToHex(*key), c.expected) << c.iterations;
    }
}

TEST(Pbkdf2, EmptyPasswordAndSaltAreValidInputs) {
    const auto key = Pbkdf2::HmacSha1({}, {}, 1, 20);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 20u);
}

TEST(Pbkdf2, RefusesZeroIterationsAndBadLengths) {
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 0, 20));
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 1, 0));
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 1, Pbkdf2::kMaxLength + 1));
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 0x80000000u, 20));
}

}  // namespace
}  // namespace engine::crypto
