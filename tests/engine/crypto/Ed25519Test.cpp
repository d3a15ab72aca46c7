/*
 * Checks key derivation, signing and verification against a published vector, then alters one
 * input of Verify at a time and expects a refusal.
 */
#include "engine/crypto/Ed25519.hpp"

#include <algorithm>

#include "tests/engine/crypto/TestHex.hpp"

#include <gtest/gtest.h>

namespace engine::crypto {
namespace {

// Turns hex text into one of the fixed-size key arrays. The text must not decode to more bytes
// than A holds, because std::copy does not check the target; missing bytes would stay zero.
template <class A>
A Array(std::string_view hex) {
    const Bytes bytes = test::FromHex(hex);
    A out{};
    std::copy(bytes.begin(), bytes.end(), out.begin());
    return out;
}

// RFC 8032, section 7.1, test 2 (a one-byte message).
TEST(Ed25519, KnownVectorSignsAndVerifiesAndAnyChangeFails) {
    const auto secret = Array<Ed25519::PrivateKey>("4cc0bbe6d2fb48242cf0f6ae9e468999c0b87fd57e9eccb90b6ea340e32da108");
    const auto expected = Array<Ed25519::PublicKey>("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
    const Bytes message{0x72};
    const std::string signatureHex =
        "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb"
        "00d291612bb0c00";
    ASSERT_EQ(Ed25519::PublicOf(secret), expected);
    const auto signature = Ed25519::Sign(secret, message);
    ASSERT_TRUE(signature);
    // Ed25519 signatures use no random input, so the same key and message give the same 64 bytes
    // and can be compared with a fixed text.
    EXPECT_EQ(test::ToHex(*signature), signatureHex);
    EXPECT_TRUE(Ed25519::Verify(expected, message, *signature));

    Bytes changed = test::FromHex(signatureHex);
    changed[10] ^= 1;
    EXPECT_FALSE(Ed25519::Verify(expected, message, changed)) << "a changed signature";
    EXPECT_FALSE(Ed25519::Verify(expected, Bytes{0x73}, *signature)) << "another message";
    EXPECT_FALSE(Ed25519::Verify(expected, message, ByteView(*signature).first(63))) << "a short signature";
    // The fresh key pair serves twice: as a wrong key for the signature, and to show that Generate
    // and PublicOf agree on the public half.
    const auto other = Ed25519::Generate();
    ASSERT_TRUE(other);
    EXPECT_FALSE(Ed25519::Verify(other->publicKey, message, *signature)) << "another key";
    EXPECT_EQ(Ed25519::PublicOf(other->privateKey), other->publicKey);
}

}  // namespace
}  // namespace engine::crypto
