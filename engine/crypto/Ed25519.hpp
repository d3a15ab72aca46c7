#pragma once
// Ed25519 signatures (RFC 8032) over OpenSSL's EVP_PKEY_ED25519: keys in their raw forms
// (a 32-byte private seed, a 32-byte public key), 64-byte signatures over whole messages.
// Verification runs in time independent of where a forged signature differs. Any thread.
#include "engine/crypto/Bytes.hpp"

#include <array>
#include <optional>

namespace engine::crypto {

class Ed25519 {
public:
    using PrivateKey = std::array<std::uint8_t, 32>;
    using PublicKey = std::array<std::uint8_t, 32>;
    using Signature = std::array<std::uint8_t, 64>;

    struct KeyPair {
        PrivateKey privateKey;
        PublicKey publicKey;
    };

    // A new key pair from the operating system's generator; none when it failed.
    static std::optional<KeyPair> Generate();
    // The public key of a private seed; none when OpenSSL refused it.
    static std::optional<PublicKey> PublicOf(const PrivateKey& privateKey);
    static std::optional<Signature> Sign(const PrivateKey& privateKey, ByteView message);
    // True only for a signature that this key made over exactly these bytes.
    static bool Verify(const PublicKey& publicKey, ByteView message, ByteView signature);

    Ed25519() = delete;
};

}  // namespace engine::crypto
