/*
 * Checks PBKDF2 with HMAC-SHA1 in two ways: against published vectors and against OpenSSL's own
 * function over a grid of inputs. The last tests fix the limits, where empty text is accepted but
 * zero iterations and unusable lengths give an empty result.
 */
#include "engine/crypto/Pbkdf2.hpp"

#include "tests/engine/crypto/TestHex.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace engine::crypto {
namespace {

using test::ToHex;

// Password and salt are std::string and not C strings, because one vector has zero bytes inside
// both.
struct Rfc6070Case {
    std::string password;
    std::string salt;
    std::uint32_t iterations;
    std::size_t length;
    const char* expected;
};

TEST(Pbkdf2, MatchesRfc6070Vectors) {
    using namespace std::string_literals;
    // SHA-1 yields 20 bytes, so the 25-byte vector needs a second block cut to 5 bytes, and the
    // 16-byte one cuts the first.
    const Rfc6070Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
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

// The library's own derivation as the reference: every output length that ends inside,
// at and past a digest block, and keys shorter than, equal to and longer than the HMAC
// block (a long key is hashed first).
TEST(Pbkdf2, MatchesTheLibraryDerivation) {
    // The passwords are 0, 2, 64 and 68 bytes long. HMAC-SHA1 works on 64-byte blocks, so the last
    // one is the case that gets hashed first.
    const std::string passwords[] = {"", "pw", std::string(64, 'k'), std::string(65, 'k') + "\xEA\xB2\x80"};
    const std::string salts[] = {"", "salt of twenty-four byt"};
    for (const auto& password : passwords) {
        for (const auto& salt : salts) {
            // 20 bytes take one digest, 24 and 32 take part of a second, and 41 takes a single
            // byte of a third.
            for (const std::size_t length : {20u, 24u, 32u, 41u}) {
                for (const int iterations : {1, 2, 1000}) {
                    Bytes expected(length);
                    // OpenSSL returns 1 on success; without this check a failed call could leave
                    // the zeros of a fresh vector as the expected key.
                    ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                                                reinterpret_cast<const unsigned char*>(salt.data()),
                                                static_cast<int>(salt.size()), iterations, EVP_sha1(),
                                                static_cast<int>(length), expected.data()),
                              1);
                    const auto key = Pbkdf2::HmacSha1(AsBytes(password), AsBytes(salt),
                                                      static_cast<std::uint32_t>(iterations), length);
                    ASSERT_TRUE(key);
                    EXPECT_EQ(ToHex(*key), ToHex(expected))
                        << password.size() << " " << salt.size() << " " << length << " " << iterations;
                }
            }
        }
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
    // One byte past the limit, to show where it lies.
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 1, Pbkdf2::kMaxLength + 1));
    // 0x80000000 is 2147483648, one more than a signed int can hold, so it must be refused rather
    // than passed on as a negative count.
    EXPECT_FALSE(Pbkdf2::HmacSha1(AsBytes("p"), AsBytes("s"), 0x80000000u, 20));
}

}  // namespace
}  // namespace engine::crypto
