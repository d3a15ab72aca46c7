// Text encryption: the password round trip with Korean text, a fresh salt and IV per
// message, tampering and wrong passwords refused before decrypting; RSA limits, checks in
// their order and round trips with both paddings.
#include "presentation/crypto/AES_SymmetricEncryption.hpp"
#include "presentation/crypto/AsymmetricEncryption.hpp"

#include <gtest/gtest.h>

#include "engine/crypto/Base64.hpp"

namespace presentationtest {
namespace {

using zarvo::Mossgate::AES_SymmetricEncryption;
using zarvo::Mossgate::ArgumentError;
using zarvo::Mossgate::AsymmetricEncryption;

// Encrypts the same text twice under one password, then checks what Decrypt accepts and refuses.
// With a single argument Decrypt uses the static password from SetDecryptionPassword; a second
// argument replaces it for that call only, so the wrong password passed below leaves the stored
// one in place.
TEST(AesTextTest, RoundTripsAndRefusesAlteredMessagesAndOtherPasswords) {
    // Hangul takes three bytes per letter in UTF-8 and the emoji four, so these 28 bytes also show
    // that a length which is no multiple of the 16-byte AES block survives the round trip.
    const std::string text = "안녕하세요, zarvo! 😀";
    const std::string a = AES_SymmetricEncryption::Encrypt(text, "correct horse");
    const std::string b = AES_SymmetricEncryption::Encrypt(text, "correct horse");
    EXPECT_NE(a, b) << "salt and IV are fresh for every message";
    // Has to come before SetDecryptionPassword, since the refusal depends on no matching password
    // being stored yet.
    EXPECT_THROW(AES_SymmetricEncryption::Decrypt(a), std::runtime_error) << "no built-in password";
    AES_SymmetricEncryption::SetDecryptionPassword("correct horse");
    EXPECT_EQ(AES_SymmetricEncryption::Decrypt(a), text);
    EXPECT_EQ(AES_SymmetricEncryption::Decrypt(b), text);
    EXPECT_THROW(AES_SymmetricEncryption::Decrypt(a, "wrong horse"), std::runtime_error);
    // The flipped bit is encoded as Base64 again, so the message is still well formed as text and
    // the refusal must come from its contents.
    auto bytes = *engine::crypto::Base64::Decode(a);
    bytes[40] ^= 1;  // inside the ciphertext
    EXPECT_THROW(AES_SymmetricEncryption::Decrypt(engine::crypto::Base64::Encode(bytes)), std::runtime_error);
    EXPECT_THROW(AES_SymmetricEncryption::Decrypt("not base64!"), std::runtime_error);
    // Valid Base64, but only three bytes long, too short to carry a salt and an IV.
    EXPECT_THROW(AES_SymmetricEncryption::Decrypt("AAAA"), std::runtime_error);
    // The password is static and would outlive this test, so it is replaced before the next one
    // runs.
    AES_SymmetricEncryption::SetDecryptionPassword("");
}

// The padding flag is static and is read at each call, so the limits change as soon as it is
// switched. A 2048-bit key has 256 bytes: PKCS#1 v1.5 takes 11 and leaves 245, OAEP with SHA-1
// takes 42 and leaves 214.
TEST(RsaTextTest, LimitsAndChecksFollowThePadding) {
    AsymmetricEncryption::optimalAsymmetricEncryptionPadding = false;
    EXPECT_EQ(AsymmetricEncryption::GetMaxDataLength(2048), 245);
    EXPECT_EQ(AsymmetricEncryption::GetMaxDataLength(4096), 501);
    AsymmetricEncryption::optimalAsymmetricEncryptionPadding = true;
    EXPECT_EQ(AsymmetricEncryption::GetMaxDataLength(2048), 214);
    // 2050 fails because it is no multiple of 8, while 2056 = 257 × 8 passes; 1024 lies below the
    // accepted range and 16392 above it.
    for (auto [size, valid] : {std::pair{1024, false}, {2048, true}, {2056, true}, {2050, false}, {16392, false}})
        EXPECT_EQ(AsymmetricEncryption::IsKeySizeValid(size), valid) << size;

    // Expects an ArgumentError with exactly this message and parameter name. Other exception types
    // are not caught here and fail the test by themselves.
    auto fails = [](auto call, const std::string& message, const std::string& argument) {
        try {
            call();
            ADD_FAILURE() << "no error for " << message;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.what(), message);
            EXPECT_EQ(e.paramName, argument);
        }
    };
    fails([] { AsymmetricEncryption::EncryptText("", 2048, "<RSAKeyValue/>"); }, "Null Data or Empty", "data");
    // One byte over the OAEP limit of 214. The key is not usable XML, so the length must be
    // checked before the key is read.
    fails([] { AsymmetricEncryption::EncryptText(std::string(215, 'x'), 2048, "k"); }, "Maximum data length is 214",
          "data");
    fails([] { AsymmetricEncryption::EncryptText("x", 1024, "k"); }, "Key size is not valid", "keySize");
    fails([] { AsymmetricEncryption::EncryptText("x", 2048, ""); }, "Key is null or empty", "publicKeyXml");
    fails([] { AsymmetricEncryption::DecryptText("eA==", 2048, ""); }, "Key is null or empty",
          "publicAndPrivateKeyXml");
}

// One key pair serves both paddings. Encryption and decryption must run under the same flag value,
// so it is set once at the top of each pass.
TEST(RsaTextTest, RoundTripsWithBothPaddingsAndRefusesBadKeys) {
    std::string pub, priv;
    AsymmetricEncryption::GenerateKeys(2048, pub, priv);
    // In this XML format D is the private exponent, which must not appear in the public key.
    EXPECT_EQ(pub.find("<D>"), std::string::npos);
    for (bool oaep : {true, false}) {
        AsymmetricEncryption::optimalAsymmetricEncryptionPadding = oaep;
        // The two Hangul letters appended below take 6 bytes, so the data fills the limit exactly:
        // 208 + 6 = 214 with OAEP, 239 + 6 = 245 without.
        const std::string text(AsymmetricEncryption::GetMaxDataLength(2048) - 6, 'a');
        const std::string sealed = AsymmetricEncryption::EncryptText(text + "한글", 2048, pub);
        EXPECT_EQ(AsymmetricEncryption::DecryptText(sealed, 2048, priv), text + "한글") << oaep;
        EXPECT_THROW(AsymmetricEncryption::DecryptText(sealed, 2048, pub), std::runtime_error) << "no private part";
    }
    // The last pass left the flag false; it is set back so that later code finds OAEP on.
    AsymmetricEncryption::optimalAsymmetricEncryptionPadding = true;
    EXPECT_THROW(AsymmetricEncryption::EncryptText("x", 2048, "<RSAKeyValue><Modulus>!!</Modulus></RSAKeyValue>"),
                 std::runtime_error);
}

}  // namespace
}  // namespace presentationtest
