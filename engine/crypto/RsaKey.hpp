#pragma once
// An RSA key: a key pair made here, or a peer's public key read from its XML form.
// Encryption uses PKCS#1 v1.5 padding.
//
// Public key XML (what peers exchange):
//   <RSAParameters><Modulus>BASE64</Modulus><Exponent>BASE64</Exponent></RSAParameters>
// each value the Base64 of the big-endian unsigned magnitude. An XML declaration, blanks
// between elements and attributes on the root (namespace declarations) are accepted;
// anything else (other elements, comments, DTDs, entity or character references) is not.
#include "engine/crypto/Bytes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct evp_pkey_st;

namespace engine::crypto {

struct RsaPublicParameters {
    Bytes modulus;   // big-endian, no leading zero bytes
    Bytes exponent;  // big-endian, no leading zero bytes
};

class RsaKey {
public:
    static constexpr int kMinBits = 2048;
    static constexpr int kMaxBits = 16384;
    // Public key texts above this size are refused before parsing.
    static constexpr std::size_t kMaxXmlSize = 8192;

    // A new key pair; none for a size outside kMinBits..kMaxBits or on failure.
    // Takes a noticeable fraction of a second for 2048 bits: keep it off the frame loop.
    static std::optional<RsaKey> Generate(int bits = kMinBits);

    // A public key from its XML form; none for malformed text or a key below kMinBits.
    static std::optional<RsaKey> FromPublicXml(std::string_view xml);
    // A public key from its parameters, with the same checks as FromPublicXml.
    static std::optional<RsaKey> FromPublicParameters(const RsaPublicParameters& parameters);

    RsaKey(RsaKey&&) noexcept;
    RsaKey& operator=(RsaKey&&) noexcept;
    ~RsaKey();

    int Bits() const;
    bool HasPrivateKey() const { return hasPrivate_; }

    RsaPublicParameters PublicParameters() const;
    std::string PublicXml() const;

    // Largest plaintext Encrypt takes (modulus size minus 11 bytes of padding).
    std::size_t MaxPlaintextSize() const;
    std::optional<Bytes> Encrypt(ByteView plaintext) const;
    // Needs the private key. None for a ciphertext of the wrong size or wrong padding.
    std::optional<Bytes> Decrypt(ByteView ciphertext) const;

private:
    struct Free {
        void operator()(evp_pkey_st* key) const;
    };
    RsaKey(evp_pkey_st* key, bool hasPrivate);

    std::unique_ptr<evp_pkey_st, Free> key_;
    bool hasPrivate_ = false;
};

}  // namespace engine::crypto
