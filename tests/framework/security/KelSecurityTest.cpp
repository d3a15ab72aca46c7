/*
 * Checks how KelSecurity seals data, stores passwords and hashes, and how Utf16 converts text.
 * Envelope tests pass data through EncryptAES and DecryptAES, then cut or change a good envelope
 * to see which error comes back. Password tests also build hash texts by hand from PBKDF2 and
 * Base64, to reach forms that CreateHash does not write. The salt is a process-wide setting: the
 * test that changes it has to restore the default, or later tests would derive other keys.
 */
#include "framework/client/KelSecurity.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/base/Utf16.hpp"
#include "engine/crypto/Base64.hpp"
#include "engine/crypto/Pbkdf2.hpp"

namespace zarvo {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Turns the outcome into text that can be compared. Opening without an error gives a text no case
// expects, so an envelope that wrongly opens fails the test. Exceptions of another type are not
// caught here and fail it too.
std::string ErrorOf(const Bytes& envelope, std::string_view key) {
    try {
        KelSecurity::DecryptAES(envelope, key);
    } catch (const SecurityError& e) {
        return e.what();
    }
    return "(no error)";
}

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

TEST(KelSecurityEnvelope, EmptyDataIsLengthPrefixIvAndOneBlock) {
    const Bytes envelope = KelSecurity::EncryptAES({}, kKey);
    // The length prefix takes 4 bytes and the IV 16. Empty data still fills one padding block of
    // 16, for 36 in all.
    ASSERT_EQ(envelope.size(), 4u + 16u + 16u);
    // The IV length 16 as a little-endian 32-bit number.
    EXPECT_EQ((Bytes{envelope.begin(), envelope.begin() + 4}), (Bytes{16, 0, 0, 0}));
    EXPECT_TRUE(KelSecurity::DecryptAES(envelope, kKey).empty());
}

TEST(KelSecurityEnvelope, KoreanJsonRoundTripsAndIvIsFresh) {
    const std::string json = R"({"이름":"용사","레벨":42,"설명":"검을 든 모험가"})";
    const Bytes a = KelSecurity::EncryptAES(BytesOf(json), kKey);
    const Bytes b = KelSecurity::EncryptAES(BytesOf(json), kKey);
    // The same data under the same key must look different each time; that comes from the fresh
    // IV.
    EXPECT_NE(a, b);
    EXPECT_EQ((Bytes{a.begin(), a.begin() + 4}), (Bytes{16, 0, 0, 0}));
    EXPECT_EQ(KelSecurity::DecryptAES(a, kKey), BytesOf(json));
    EXPECT_EQ(KelSecurity::DecryptAES(b, kKey), BytesOf(json));
}

// A connection derives its key once; envelopes made with the derived key and with the
// key text open with each other, and the derived key is PBKDF2 of the text with the salt.
TEST(KelSecurityEnvelope, DerivedKeyAndKeyTextFormsAreOneKey) {
    const KelSecurity::EnvelopeKey key = KelSecurity::DeriveEnvelopeKey(kKey);
    // The derivation is repeated here with the library alone, for 32 bytes, the size of an AES-256
    // key.
    const auto expected = engine::crypto::Pbkdf2::HmacSha1(
        engine::crypto::AsBytes(kKey), engine::crypto::AsBytes(std::string_view(KelSecurity::DefaultSalt)),
        KelSecurity::PBKDF2_ITERATIONS, 32);
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(Bytes(key.bytes.begin(), key.bytes.end()), *expected);

    const Bytes data = BytesOf(R"({"username":"김철수","password":"pw"})");
    EXPECT_EQ(KelSecurity::DecryptAES(KelSecurity::EncryptAES(data, key), kKey), data);
    EXPECT_EQ(KelSecurity::DecryptAES(KelSecurity::EncryptAES(data, kKey), key), data);
    EXPECT_THROW(
        KelSecurity::DecryptAES(KelSecurity::EncryptAES(data, key), KelSecurity::DeriveEnvelopeKey("another key text")),
        SecurityError);
}

// About one wrong key in 256 passes the padding check; the inner length must still
// refuse those, so no wrong key may ever hand back bytes.
TEST(KelSecurityEnvelope, NoWrongKeyOpensTheEnvelope) {
    const Bytes envelope = KelSecurity::EncryptAES(BytesOf(R"({"username":"kim","password":"pw"})"), kKey);
    // The fixed seed gives the same keys at every run. Of 1500 wrong keys about six are expected
    // to get past the padding (1500 / 256), enough to exercise the inner length check.
    std::mt19937 random(20240611);
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 1500; ++i) {
        std::string key(32, '0');
        for (char& c : key) c = hex[random() % 16];
        // Both checks report the same text, so the caller cannot tell which of them refused the
        // key.
        EXPECT_EQ(ErrorOf(envelope, key), "Failed to decrypt the data") << key;
    }
}

TEST(KelSecurityEnvelope, MalformedEnvelopesAreRefusedWithTheirTexts) {
    const Bytes good = KelSecurity::EncryptAES(BytesOf("data"), kKey);
    Bytes ivLength8 = good;
    // The low byte of the length: the prefix now says 8 in place of 16.
    ivLength8[0] = 8;
    Bytes negativeIvLength = good;
    // The high byte of the length: 0xFF000010 read as a signed number is -16777200.
    negativeIvLength[3] = 0xFF;
    // The cases cut the envelope ever further along: inside the prefix, inside the IV, right after
    // it at 4 + 16 = 20 bytes, and inside the last block. Damage to the prefix or IV has its own
    // texts; damage to the body gives the general one.
    const struct {
        const char* name;
        Bytes envelope;
        const char* error;
    } cases[] = {
        {"empty", {}, "Stream did not contain properly formatted byte array"},
        {"three bytes", {16, 0, 0}, "Stream did not contain properly formatted byte array"},
        {"short IV", {16, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, "Did not read byte array properly"},
        {"negative IV length", negativeIvLength, "Did not read byte array properly"},
        {"IV length 8", ivLength8, "Stream did not contain properly formatted byte array"},
        {"no body", Bytes(good.begin(), good.begin() + 20), "Failed to decrypt the data"},
        {"partial block", Bytes(good.begin(), good.end() - 1), "Failed to decrypt the data"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.envelope, kKey), c.error) << c.name;
}

TEST(KelSecurityEnvelope, SaltSettingMustMatchOnBothEnds) {
    EXPECT_EQ(KelSecurity::Salt(), "w3195573pqR2x8");
    const Bytes envelope = KelSecurity::EncryptAES(BytesOf("secret"), kKey);
    KelSecurity::SetSalt("another-salt");
    // The key text is unchanged, but with another salt it derives another key.
    EXPECT_THROW(KelSecurity::DecryptAES(envelope, kKey), SecurityError);
    const Bytes other = KelSecurity::EncryptAES(BytesOf("secret"), kKey);
    EXPECT_EQ(KelSecurity::DecryptAES(other, kKey), BytesOf("secret"));
    // Restored for the tests that follow; the first envelope then opens again, so the salt is read
    // at each use.
    KelSecurity::SetSalt(KelSecurity::DefaultSalt);
    EXPECT_EQ(KelSecurity::DecryptAES(envelope, kKey), BytesOf("secret"));
}

TEST(KelSecurityEnvelope, TextEnvelopeRoundTripsAsBase64) {
    const std::string text = "안녕하세요, 모험가님!";
    const std::string sealed = KelSecurity::EncryptStringAES(text, kKey);
    // Under the Base64 lies the same binary envelope, starting with the IV length.
    const auto raw = engine::crypto::Base64::Decode(sealed);
    ASSERT_TRUE(raw.has_value());
    EXPECT_EQ((Bytes{raw->begin(), raw->begin() + 4}), (Bytes{16, 0, 0, 0}));
    EXPECT_EQ(KelSecurity::DecryptStringAES(sealed, kKey), text);
    EXPECT_THROW(KelSecurity::DecryptStringAES("not base64!", kKey), SecurityError);
}

// Joins the stored form, count:salt:hash, with the last two in Base64. The count is passed as text
// and need not be the one the hash was made with.
std::string HashText(std::string_view iterations, const Bytes& salt, const Bytes& hash) {
    return std::string(iterations) + ":" + engine::crypto::Base64::Encode(salt) + ":" +
           engine::crypto::Base64::Encode(hash);
}

TEST(KelSecurityPassword, HashTextHasItsFormAndFreshSalt) {
    const std::string a = KelSecurity::CreateHash("비밀번호123");
    const std::string b = KelSecurity::CreateHash("비밀번호123");
    // Five characters for the count and its colon, 32 for a 24-byte salt in Base64, one colon and
    // 32 for a 24-byte hash make 70.
    EXPECT_EQ(a.size(), 70u);
    EXPECT_EQ(a.substr(0, 5), "1000:");
    EXPECT_NE(a, b);
    EXPECT_TRUE(KelSecurity::ValidatePassword("비밀번호123", a));
    EXPECT_TRUE(KelSecurity::ValidatePassword("비밀번호123", b));
    EXPECT_FALSE(KelSecurity::ValidatePassword("비밀번호124", a));
    EXPECT_FALSE(KelSecurity::ValidatePassword("", a));
}

TEST(KelSecurityPassword, OtherIterationCountsVerifyWithTheirOwnCount) {
    const Bytes salt(24, 7);
    const auto hash = engine::crypto::Pbkdf2::HmacSha1(engine::crypto::AsBytes("pw"), salt, 500, 24);
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(KelSecurity::ValidatePassword("pw", HashText("500", salt, *hash)));
    // The same hash under a wrong count fails, so the check takes its count from the stored text
    // and not from a constant.
    EXPECT_FALSE(KelSecurity::ValidatePassword("pw", HashText("1000", salt, *hash)));
}

// A stored hash part of another size is the right PBKDF2 prefix for the right password;
// it must still never validate, or a shortened record would weaken the check.
TEST(KelSecurityPassword, HashPartOfAnotherSizeNeverValidates) {
    const Bytes salt(24, 3);
    // The sizes lie on both sides of the real 24, including the nearest ones, 23 and 25.
    for (std::size_t size : {1u, 23u, 25u, 32u}) {
        const auto hash = engine::crypto::Pbkdf2::HmacSha1(engine::crypto::AsBytes("pw"), salt, 1000, size);
        ASSERT_TRUE(hash.has_value());
        EXPECT_FALSE(KelSecurity::ValidatePassword("pw", HashText("1000", salt, *hash))) << size;
    }
}

TEST(KelSecurityPassword, MalformedHashTextsRaise) {
    const std::string good = KelSecurity::CreateHash("pw");
    // Cuts the good text at its fixed places: the count ends at 5, the salt takes 32 characters, a
    // colon stands at 37 and the hash starts at 38.
    const std::string salt = good.substr(5, 32);
    const std::string hash = good.substr(38);
    // Too few or too many parts, counts that are not plain positive numbers in range, and broken
    // Base64. These raise an error and do not return false, so a damaged record is not mistaken
    // for a wrong password.
    const std::string cases[] = {
        "",
        "1000",
        "1000:" + salt,
        "1000:" + salt + ":" + hash + ":extra",
        "abc:" + salt + ":" + hash,
        ":" + salt + ":" + hash,
        "-1000:" + salt + ":" + hash,
        "0:" + salt + ":" + hash,
        " 1000:" + salt + ":" + hash,
        "99999999999:" + salt + ":" + hash,
        "1000:" + salt.substr(1) + ":" + hash,
        "1000:" + salt + ":" + hash + "!",
    };
    for (const auto& text : cases) EXPECT_THROW(KelSecurity::ValidatePassword("pw", text), SecurityError) << text;
    // The uncut text still validates, so the errors above come from the changes made to it.
    EXPECT_TRUE(KelSecurity::ValidatePassword("pw", good));
}

TEST(KelSecurityHash, Sha256OfValueThenSalt) {
    const Bytes abc = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40, 0xde, 0x5d, 0xae, 0x22, 0x23,
                       0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17, 0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    // One digest for three ways of splitting the same bytes: value and salt are joined with
    // nothing between them.
    EXPECT_EQ(KelSecurity::Hash("abc", {}), abc);
    EXPECT_EQ(KelSecurity::Hash("ab", BytesOf("c")), abc);
    EXPECT_EQ(KelSecurity::Hash(BytesOf("a"), BytesOf("bc")), abc);
}

TEST(Utf16Text, RoundTripsAndRefusesMalformedUnits) {
    const std::string text = "key 키 🗝";
    const Bytes utf16 = Utf16::EncodeLittleEndian(text);
    // Four units for "key ", one for the Korean syllable, one for the space and two for the key
    // sign, which needs a surrogate pair: 8 units, 16 bytes.
    EXPECT_EQ(utf16.size(), 2u * (4 + 1 + 1 + 2));
    EXPECT_EQ((Bytes{utf16.begin(), utf16.begin() + 2}), (Bytes{'k', 0}));
    EXPECT_EQ(Utf16::DecodeLittleEndian(utf16), text);
    // Refused in turn: an odd number of bytes, a high surrogate followed by an ordinary letter, a
    // low surrogate alone, and a high surrogate at the end.
    EXPECT_EQ(Utf16::DecodeLittleEndian(Bytes{'a', 0, 'b'}), std::nullopt);
    EXPECT_EQ(Utf16::DecodeLittleEndian(Bytes{0x00, 0xD8, 'a', 0}), std::nullopt);
    EXPECT_EQ(Utf16::DecodeLittleEndian(Bytes{0x00, 0xDC}), std::nullopt);
    EXPECT_EQ(Utf16::DecodeLittleEndian(Bytes{0x00, 0xD8}), std::nullopt);
}

}  // namespace
}  // namespace zarvo
