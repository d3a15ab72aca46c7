/*
 * Checks AES-256 in CBC mode against a published vector, by round trips and by input that must be
 * refused. Encrypt and Decrypt return an empty result on failure, so each test looks at that
 * before using the bytes. One fixed key and IV serve the whole file, which makes the outcomes
 * repeatable.
 */
#include "engine/crypto/Aes256Cbc.hpp"

#include "tests/engine/crypto/TestHex.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::crypto {
namespace {

using test::FromHex;
using test::ToHex;

// NIST SP 800-38A, F.2.5 (CBC-AES256.Encrypt), first block.
const Bytes kKey = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const Bytes kIv = FromHex("000102030405060708090a0b0c0d0e0f");

TEST(Aes256Cbc, MatchesNistVectorAndAddsAPaddingBlock) {
    const auto cipher = Aes256Cbc::Encrypt(kKey, kIv, FromHex("6bc1bee22e409f96e93d7e117393172a"));
    ASSERT_TRUE(cipher);
    // The 16 input bytes already fill a block, so padding adds a whole second one. The published
    // vector has no padding, hence only the first 16 bytes are compared.
    ASSERT_EQ(cipher->size(), 32u);
    EXPECT_EQ(ToHex(ByteView(*cipher).first(16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
}

TEST(Aes256Cbc, RoundTripsKoreanText) {
    const std::string text = R"({"username":"김철수","password":"비밀번호 123!"})";
    const auto cipher = Aes256Cbc::Encrypt(kKey, kIv, AsBytes(text));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size() % Aes256Cbc::kBlockSize, 0u);
    // Padding adds at least one byte, so the result is longer than the text even when the text
    // fills its blocks.
    EXPECT_GT(cipher->size(), text.size());
    const auto plain = Aes256Cbc::Decrypt(kKey, kIv, *cipher);
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), text);
}

TEST(Aes256Cbc, EmptyPlaintextIsOneBlock) {
    const auto cipher = Aes256Cbc::Encrypt(kKey, kIv, {});
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 16u);
    const auto plain = Aes256Cbc::Decrypt(kKey, kIv, *cipher);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->empty());
}

TEST(Aes256Cbc, RefusesWrongKeyAndDamagedInput) {
    const auto cipher = Aes256Cbc::Encrypt(kKey, kIv, AsBytes("상점 목록을 불러옵니다"));
    ASSERT_TRUE(cipher);

    Bytes wrongKey = kKey;
    wrongKey[0] ^= 0x01;
    // A wrong key shows itself through the padding of the last block, which no longer decrypts to
    // a valid form.
    EXPECT_FALSE(Aes256Cbc::Decrypt(wrongKey, kIv, *cipher));

    Bytes damaged = *cipher;
    damaged.back() ^= 0x5A;  // breaks the padding of the last block
    EXPECT_FALSE(Aes256Cbc::Decrypt(kKey, kIv, damaged));

    EXPECT_FALSE(Aes256Cbc::Decrypt(kKey, kIv, ByteView(*cipher).first(15)));  // not whole blocks
    EXPECT_FALSE(Aes256Cbc::Decrypt(kKey, kIv, ByteView(*cipher).first(3)));
    // Even an empty plaintext encrypts to one block, so empty ciphertext cannot be valid.
    EXPECT_FALSE(Aes256Cbc::Decrypt(kKey, kIv, {}));
}

// The key must be 32 bytes and the IV 16. Both directions check this and fail instead of cutting
// or filling up what they are given.
TEST(Aes256Cbc, RefusesWrongKeyOrIvSize) {
    const Bytes data = FromHex("00112233");
    EXPECT_FALSE(Aes256Cbc::Encrypt(ByteView(kKey).first(16), kIv, data));
    EXPECT_FALSE(Aes256Cbc::Encrypt(kKey, ByteView(kIv).first(8), data));
    const auto cipher = Aes256Cbc::Encrypt(kKey, kIv, data);
    ASSERT_TRUE(cipher);
    EXPECT_FALSE(Aes256Cbc::Decrypt(ByteView(kKey).first(31), kIv, *cipher));
    EXPECT_FALSE(Aes256Cbc::Decrypt(kKey, {}, *cipher));
}

}  // namespace
}  // namespace engine::crypto
