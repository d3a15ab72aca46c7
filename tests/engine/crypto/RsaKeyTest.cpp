/*
 * Checks RSA keys from generation through the exchange of the public half as XML to encryption and
 * decryption. The tests share one generated pair: its public XML is read back as a peer's key, the
 * peer encrypts, and only the pair with the private half can open the result. The remaining tests
 * pin down what the XML reader accepts and which key sizes, texts and ciphertexts are refused.
 */
#include "engine/crypto/RsaKey.hpp"

#include "engine/crypto/Base64.hpp"

#include <gtest/gtest.h>

#include <string>

namespace engine::crypto {
namespace {

// Key generation takes a noticeable time: one pair serves the whole suite.
class RsaKeyTest : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, and the function below once
    // after the last.
    static void SetUpTestSuite() {
        auto generated = RsaKey::Generate();
        ASSERT_TRUE(generated);
        // The suite owns this heap copy until TearDownTestSuite deletes it.
        pair_ = new RsaKey(std::move(*generated));
    }
    static void TearDownTestSuite() {
        delete pair_;
        pair_ = nullptr;
    }
    // Valid only between set-up and tear-down of the suite. It is const, so one test cannot change
    // the key for the next.
    static const RsaKey& Pair() { return *pair_; }

    // Builds the plainest accepted form from raw bytes, so a test can try a modulus or exponent
    // that no generated key would have. Modulus comes first, since the reader refuses the other
    // order.
    static std::string Xml(const Bytes& modulus, const Bytes& exponent) {
        return "<RSAParameters><Modulus>" + Base64::Encode(modulus) + "</Modulus><Exponent>" +
               Base64::Encode(exponent) + "</Exponent></RSAParameters>";
    }

    static RsaKey* pair_;
};
RsaKey* RsaKeyTest::pair_ = nullptr;

// The key text as the peers exchange it: UTF-16 little-endian.
Bytes Utf16Le(std::u16string_view text) {
    // Writes the low byte of each unit first: 'k' (0x006B) becomes 6B 00.
    Bytes out;
    for (char16_t c : text) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

TEST_F(RsaKeyTest, PublicXmlRoundTripsAndEncryptsForTheKeyOwner) {
    EXPECT_EQ(Pair().Bits(), 2048);
    EXPECT_TRUE(Pair().HasPrivateKey());
    const std::string xml = Pair().PublicXml();
    // The order of the two elements is part of the format, not a detail of the writer.
    EXPECT_LT(xml.find("<Modulus>"), xml.find("<Exponent>"));

    const auto peer = RsaKey::FromPublicXml(xml);
    ASSERT_TRUE(peer);
    EXPECT_FALSE(peer->HasPrivateKey());
    EXPECT_EQ(peer->Bits(), 2048);
    EXPECT_EQ(peer->PublicParameters().modulus, Pair().PublicParameters().modulus);
    // The bytes 01 00 01 are the usual public exponent 65537, highest byte first.
    EXPECT_EQ(peer->PublicParameters().exponent, (Bytes{0x01, 0x00, 0x01}));

    const Bytes secret = Utf16Le(u"공유 키: 4f3c-99ab");
    const auto cipher = peer->Encrypt(secret);
    ASSERT_TRUE(cipher);
    // An RSA ciphertext is as long as the modulus: 2048 bits are 256 bytes, however short the
    // plaintext.
    EXPECT_EQ(cipher->size(), 256u);
    EXPECT_FALSE(peer->Decrypt(*cipher));  // a public key cannot open it
    const auto plain = Pair().Decrypt(*cipher);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, secret);
}

TEST_F(RsaKeyTest, RefusesDamagedCiphertextAndOversizedPlaintext) {
    const auto cipher = Pair().Encrypt(Utf16Le(u"key"));
    ASSERT_TRUE(cipher);
    Bytes damaged = *cipher;
    damaged[100] ^= 0x40;
    const auto opened = Pair().Decrypt(damaged);
    // Two outcomes are fine for a changed ciphertext: no result, or bytes that differ from the
    // original. A caller cannot count on an error here.
    EXPECT_TRUE(!opened || *opened != Utf16Le(u"key"));
    EXPECT_FALSE(Pair().Decrypt(ByteView(*cipher).first(255)));
    EXPECT_FALSE(Pair().Decrypt({}));

    // The limit is the 256 bytes of the modulus less the 11 that PKCS #1 v1.5 padding needs at
    // least. The two lines below try the last size that fits and the first that does not.
    EXPECT_EQ(Pair().MaxPlaintextSize(), 245u);
    EXPECT_TRUE(Pair().Encrypt(Bytes(245, 0x41)));
    EXPECT_FALSE(Pair().Encrypt(Bytes(246, 0x41)));
}

TEST_F(RsaKeyTest, RefusesKeysBelow2048Bits) {
    EXPECT_FALSE(RsaKey::Generate(1024));

    Bytes modulus1024(128, 0xC5);  // top bit set, odd
    EXPECT_FALSE(RsaKey::FromPublicXml(Xml(modulus1024, {1, 0, 1})));
    Bytes modulus2047(256, 0xC5);
    // The array is still 256 bytes, but 0x7F clears the top bit and leaves 2047, so the size must
    // be counted in bits and not in bytes.
    modulus2047[0] = 0x7F;
    EXPECT_FALSE(RsaKey::FromPublicXml(Xml(modulus2047, {1, 0, 1})));
    Bytes padded = Pair().PublicParameters().modulus;  // a leading zero byte does not add bits
    // Now 257 bytes with the same value, which must still count as 2048 bits.
    padded.insert(padded.begin(), 0);
    EXPECT_TRUE(RsaKey::FromPublicXml(Xml(padded, {1, 0, 1})));
}

TEST_F(RsaKeyTest, AcceptsDeclarationNamespacesAndBlanks) {
    const auto p = Pair().PublicParameters();
    const std::string n = Base64::Encode(p.modulus);
    const std::string e = Base64::Encode(p.exponent);
    // The second form has a byte order mark, a declaration, namespace attributes in both kinds of
    // quotes, and line breaks between the elements. Its declaration says utf-16 although the
    // string holds single bytes, so the declared encoding must not decide how the text is read.
    const std::string forms[] = {
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>" + e + "</Exponent></RSAParameters>",
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n<RSAParameters "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd='http://www.w3.org/2001/XMLSchema'>\r\n"
        "  <Modulus>" +
            n + "</Modulus>\r\n  <Exponent>" + e + "</Exponent>\r\n</RSAParameters>\r\n",
    };
    for (const auto& xml : forms) EXPECT_TRUE(RsaKey::FromPublicXml(xml)) << xml;
}

TEST_F(RsaKeyTest, RefusesMalformedXml) {
    const auto p = Pair().PublicParameters();
    const std::string n = Base64::Encode(p.modulus);
    const std::string good = Xml(p.modulus, p.exponent);
    // The unchanged text has to pass first; otherwise the refusals below could have some other
    // cause than the change each one makes.
    ASSERT_TRUE(RsaKey::FromPublicXml(good));
    // AQAB is Base64 for 01 00 01. Blanks may stand between elements, as the test above shows, but
    // not inside a value. Dropping the first character of n leaves a length that is no multiple of
    // four. The last entry adds only trailing blanks, which are accepted in small number, so it
    // fails by exceeding kMaxXmlSize.
    const std::string bad[] = {
        "",
        "<RSAParameters/>",
        "<RSAParameters><Modulus>" + n + "</Modulus></RSAParameters>",
        "<RSAParameters><Exponent>AQAB</Exponent><Modulus>" + n + "</Modulus></RSAParameters>",
        "<RSAKeyValue><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent></RSAKeyValue>",
        "<RSAParametersX><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent></RSAParametersX>",
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent><D>AQAB</D></RSAParameters>",
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent></RSAParameters>trailing",
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent>",
        "<RSAParameters><Modulus> " + n + "</Modulus><Exponent>AQAB</Exponent></RSAParameters>",
        "<RSAParameters><Modulus>" + n.substr(1) + "</Modulus><Exponent>AQAB</Exponent></RSAParameters>",
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQAB&#61;</Exponent></RSAParameters>",
        "<!DOCTYPE r [<!ENTITY x \"AQAB\">]><RSAParameters><Modulus>" + n +
            "</Modulus><Exponent>&x;</Exponent></RSAParameters>",
        "<RSAParameters><!-- c --><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent></RSAParameters>",
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQAA</Exponent></RSAParameters>",  // even exponent
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent>AQ==</Exponent></RSAParameters>",  // exponent 1
        "<RSAParameters><Modulus>" + n + "</Modulus><Exponent></Exponent></RSAParameters>",
        "<RSAParameters a=\"<\"><Modulus>" + n + "</Modulus><Exponent>AQAB</Exponent></RSAParameters>",
        good + std::string(RsaKey::kMaxXmlSize, ' '),
    };
    for (const auto& xml : bad) EXPECT_FALSE(RsaKey::FromPublicXml(xml)) << xml.substr(0, 120);

    Bytes even = p.modulus;
    // Clears the lowest bit. A product of two odd primes is odd, so an even modulus cannot belong
    // to a real key.
    even.back() &= 0xFE;
    EXPECT_FALSE(RsaKey::FromPublicXml(Xml(even, p.exponent)));
}

}  // namespace
}  // namespace engine::crypto
