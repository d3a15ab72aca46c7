/*
 * Generates Ed25519 keys, signs and verifies through OpenSSL, with keys held as raw byte arrays
 * between calls. Each method builds its own OpenSSL handles and lets the owning pointers free them
 * on every return path, so calls share no state here. Sizes reported by the library are compared
 * with the fixed arrays before a key or signature is returned.
 */
#include "engine/crypto/Ed25519.hpp"

#include "engine/crypto/OpenSsl.hpp"

namespace engine::crypto {
namespace {

// The handle is null when the library refuses the key, so callers test it before use.
ossl::Ptr<EVP_PKEY> PrivateHandle(const Ed25519::PrivateKey& key) {
    return ossl::Ptr<EVP_PKEY>(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size()));
}

}  // namespace

std::optional<Ed25519::KeyPair> Ed25519::Generate() {
    ossl::Ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr));
    EVP_PKEY* made = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &made) != 1) return std::nullopt;
    // Owned at once, so that the failure return below frees it too.
    ossl::Ptr<EVP_PKEY> key(made);
    KeyPair pair{};
    // These go in as buffer capacities and come back as the bytes written.
    std::size_t privateSize = pair.privateKey.size(), publicSize = pair.publicKey.size();
    if (EVP_PKEY_get_raw_private_key(key.get(), pair.privateKey.data(), &privateSize) != 1 ||
        EVP_PKEY_get_raw_public_key(key.get(), pair.publicKey.data(), &publicSize) != 1 ||
        privateSize != pair.privateKey.size() || publicSize != pair.publicKey.size())
        return std::nullopt;
    return pair;
}

// Loading the private seed makes the library compute the public half, which is then read back.
std::optional<Ed25519::PublicKey> Ed25519::PublicOf(const PrivateKey& privateKey) {
    const ossl::Ptr<EVP_PKEY> key = PrivateHandle(privateKey);
    PublicKey out{};
    std::size_t size = out.size();
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), out.data(), &size) != 1 || size != out.size())
        return std::nullopt;
    return out;
}

std::optional<Ed25519::Signature> Ed25519::Sign(const PrivateKey& privateKey, ByteView message) {
    const ossl::Ptr<EVP_PKEY> key = PrivateHandle(privateKey);
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    Signature signature{};
    std::size_t size = signature.size();
    // Ed25519 signs the message itself (no digest): one-shot EVP_DigestSign.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), signature.data(), &size, message.data(), message.size()) != 1 ||
        size != signature.size())
        return std::nullopt;
    return signature;
}

bool Ed25519::Verify(const PublicKey& publicKey, ByteView message, ByteView signature) {
    // A signature of any length but 64 is refused before a handle is made.
    if (signature.size() != Signature{}.size()) return false;
    const ossl::Ptr<EVP_PKEY> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    // The null tests must come first. The comparison with 1 matters because OpenSSL can report
    // errors with negative values, which would count as true.
    return key && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
           EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

}  // namespace engine::crypto
