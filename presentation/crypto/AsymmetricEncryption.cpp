/*
 * Encrypts and decrypts short data with RSA through OpenSSL, with keys carried as RSAKeyValue XML.
 * A call first checks its arguments, then builds a fresh OpenSSL key from the XML, and finally
 * runs the operation twice, once to learn the output size and once to fill the buffer. Key
 * generation goes the other way, from an OpenSSL key to XML, using the same table of element
 * names. One padding flag steers both the length limit and the operation, so encryption and
 * decryption must run with the same setting.
 */
#include "presentation/crypto/AsymmetricEncryption.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <array>
#include <memory>

#include "engine/crypto/Base64.hpp"

namespace zarvo::Mossgate {
namespace {

using engine::crypto::Bytes;
using engine::crypto::ByteView;

constexpr std::size_t kMaxXml = 65536;

// Pairs an XML element with the OpenSSL parameter it carries. In the table below the public pair
// must stay first, because ToXml writes just the first two entries for a public key.
struct Part {
    const char* element;
    const char* param;
};
// The XML elements in their order, with the library's parameter names.
constexpr std::array<Part, 8> kParts{{{"Modulus", OSSL_PKEY_PARAM_RSA_N},
                                      {"Exponent", OSSL_PKEY_PARAM_RSA_E},
                                      {"P", OSSL_PKEY_PARAM_RSA_FACTOR1},
                                      {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2},
                                      {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1},
                                      {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2},
                                      {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1},
                                      {"D", OSSL_PKEY_PARAM_RSA_D}}};

// This deleter and the two after it let unique_ptr release OpenSSL objects when a later step
// throws.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Ctx = std::unique_ptr<EVP_PKEY_CTX, CtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// The text of <name>...</name>, present exactly once; empty when absent.
std::string_view Element(std::string_view xml, std::string_view name) {
    // The closing bracket is part of the search text, so looking for <D> doesn't stop at <DP>.
    // This is a plain text search, not XML parsing: a tag with attributes or spaces counts as
    // absent. The result is a view into xml and holds only while that text lives.
    const std::string open = "<" + std::string(name) + ">", close = "</" + std::string(name) + ">";
    const auto a = xml.find(open);
    if (a == std::string_view::npos) return {};
    const auto b = xml.find(close, a);
    if (b == std::string_view::npos) throw std::runtime_error("the key XML is malformed");
    if (xml.find(open, a + open.size()) != std::string_view::npos)
        throw std::runtime_error("the key XML repeats " + open);
    return xml.substr(a + open.size(), b - a - open.size());
}

Pkey FromXml(std::string_view xml, bool needPrivate) {
    if (xml.size() > kMaxXml || xml.find("<RSAKeyValue>") == std::string_view::npos)
        throw std::runtime_error("the key is not an RSAKeyValue XML text");
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), OSSL_PARAM_BLD_free);
    std::vector<Bn> numbers;
    int found = 0;
    for (const Part& p : kParts) {
        const std::string_view text = Element(xml, p.element);
        if (text.empty()) continue;
        auto bytes = engine::crypto::Base64::Decode(text);
        if (!bytes || bytes->empty())
            throw std::runtime_error(std::string("the key's ") + p.element + " is not Base64");
        // The builder keeps only pointers to the numbers until OSSL_PARAM_BLD_to_param, so the
        // vector must own them until after that call.
        numbers.emplace_back(BN_bin2bn(bytes->data(), static_cast<int>(bytes->size()), nullptr));
        if (!numbers.back() || !OSSL_PARAM_BLD_push_BN(bld.get(), p.param, numbers.back().get()))
            throw std::runtime_error("the key could not be read");
        ++found;
    }
    // All 8 elements make a key pair and 2 make a public key; 3 to 7 are refused, so a partly
    // written private key isn't quietly taken as public.
    const bool hasPrivate = found == static_cast<int>(kParts.size());
    if (found < 2 || (found != 2 && !hasPrivate)) throw std::runtime_error("the key XML lacks parameters");
    if (needPrivate && !hasPrivate) throw std::runtime_error("the key has no private part");
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), OSSL_PARAM_free);
    Ctx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    // The conditions run left to right, so the null checks guard the calls behind them. key stays
    // null until EVP_PKEY_fromdata succeeds, and the returned Pkey then owns it.
    if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
        EVP_PKEY_fromdata(ctx.get(), &key, hasPrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) <= 0)
        throw std::runtime_error("the key could not be built");
    return Pkey(key);
}

std::string ToXml(EVP_PKEY* key, bool withPrivate) {
    std::string xml = "<RSAKeyValue>";
    for (std::size_t i = 0; i < (withPrivate ? kParts.size() : 2); ++i) {
        // A null pointer makes OpenSSL allocate the number, which then belongs to the caller; Bn
        // takes it over.
        BIGNUM* raw = nullptr;
        if (!EVP_PKEY_get_bn_param(key, kParts[i].param, &raw)) throw std::runtime_error("the key could not be read");
        Bn n(raw);
        Bytes bytes(static_cast<std::size_t>(BN_num_bytes(n.get())));
        BN_bn2bin(n.get(), bytes.data());
        xml += std::string("<") + kParts[i].element + ">" + engine::crypto::Base64::Encode(bytes) + "</" +
               kParts[i].element + ">";
    }
    return xml + "</RSAKeyValue>";
}

// The first failing check decides the error, so over-long data is reported before an invalid key
// size. Decryption turns checkLength off, since ciphertext is as long as the modulus: 256 bytes
// for a 2048-bit key, above the 214 allowed for plaintext with OAEP. The sizes are compared as
// signed numbers because the limit is negative for a tiny keySize.
void Check(ByteView data, int keySize, std::string_view xml, const char* keyArgument, bool checkLength) {
    if (data.empty()) throw ArgumentError("Null Data or Empty", "data");
    if (checkLength && static_cast<long>(data.size()) > AsymmetricEncryption::GetMaxDataLength(keySize))
        throw ArgumentError("Maximum data length is " + std::to_string(AsymmetricEncryption::GetMaxDataLength(keySize)),
                            "data");
    if (!AsymmetricEncryption::IsKeySizeValid(keySize)) throw ArgumentError("Key size is not valid", "keySize");
    if (xml.empty()) throw ArgumentError("Key is null or empty", keyArgument);
}

int Padding() {
    return AsymmetricEncryption::optimalAsymmetricEncryptionPadding ? RSA_PKCS1_OAEP_PADDING : RSA_PKCS1_PADDING;
}

}  // namespace

// Padding takes its share of the modulus: with 2048 bits, 256 - 42 = 214 bytes remain for OAEP and
// 256 - 11 = 245 for PKCS #1 v1.5.
int AsymmetricEncryption::GetMaxDataLength(int keySize) {
    return keySize / 8 - (optimalAsymmetricEncryptionPadding ? 42 : 11);
}

void AsymmetricEncryption::GenerateKeys(int keySize, std::string& publicKeyXml, std::string& publicAndPrivateKeyXml) {
    if (!IsKeySizeValid(keySize)) throw ArgumentError("Key size is not valid", "keySize");
    Pkey key(EVP_RSA_gen(static_cast<unsigned>(keySize)));
    if (!key) throw std::runtime_error("the key pair could not be made");
    publicKeyXml = ToXml(key.get(), false);
    publicAndPrivateKeyXml = ToXml(key.get(), true);
}

Bytes AsymmetricEncryption::Encrypt(ByteView data, int keySize, std::string_view publicKeyXml) {
    // keySize serves only these checks; the modulus in the XML sets the real size, so the two must
    // agree for the length limit to be right.
    Check(data, keySize, publicKeyXml, "publicKeyXml", true);
    Pkey key = FromXml(publicKeyXml, false);
    Ctx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    std::size_t size = 0;
    // With a null output buffer OpenSSL encrypts nothing and only reports how many bytes the
    // result may need.
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), Padding()) <= 0 ||
        EVP_PKEY_encrypt(ctx.get(), nullptr, &size, data.data(), data.size()) <= 0)
        throw std::runtime_error("encryption failed");
    Bytes out(size);
    if (EVP_PKEY_encrypt(ctx.get(), out.data(), &size, data.data(), data.size()) <= 0)
        throw std::runtime_error("encryption failed");
    out.resize(size);
    return out;
}

Bytes AsymmetricEncryption::Decrypt(ByteView data, int keySize, std::string_view publicAndPrivateKeyXml) {
    Check(data, keySize, publicAndPrivateKeyXml, "publicAndPrivateKeyXml", false);
    Pkey key = FromXml(publicAndPrivateKeyXml, true);
    Ctx ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    std::size_t size = 0;
    if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), Padding()) <= 0 ||
        EVP_PKEY_decrypt(ctx.get(), nullptr, &size, data.data(), data.size()) <= 0)
        throw std::runtime_error("decryption failed");
    Bytes out(size);
    if (EVP_PKEY_decrypt(ctx.get(), out.data(), &size, data.data(), data.size()) <= 0)
        throw std::runtime_error("decryption failed");
    // The first size was an upper bound; the second call sets it to the plaintext's true length,
    // for example 5 of 256 bytes, and the rest is cut off.
    out.resize(size);
    return out;
}

std::string AsymmetricEncryption::EncryptText(std::string_view text, int keySize, std::string_view publicKeyXml) {
    // The result is printable and its length depends on the key, not the text: a 2048-bit key
    // gives 256 bytes, or 344 Base64 characters.
    return engine::crypto::Base64::Encode(Encrypt(engine::crypto::AsBytes(text), keySize, publicKeyXml));
}

std::string AsymmetricEncryption::DecryptText(std::string_view text, int keySize,
                                              std::string_view publicAndPrivateKeyXml) {
    auto bytes = engine::crypto::Base64::Decode(text);
    if (!bytes) throw std::runtime_error("the text is not Base64");
    const Bytes plain = Decrypt(*bytes, keySize, publicAndPrivateKeyXml);
    // The bytes come back unchanged, in whatever encoding the text had when it was encrypted.
    return std::string(plain.begin(), plain.end());
}

}  // namespace zarvo::Mossgate
