#pragma once
// AES-256 in CBC mode with PKCS#7 padding, with an explicit key and IV. Framing
// (IV in front, length prefixes) belongs to the callers.
#include "engine/crypto/Bytes.hpp"

#include <cstddef>
#include <optional>

namespace engine::crypto {

class Aes256Cbc {
public:
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::size_t kBlockSize = 16;
    static constexpr std::size_t kIvSize = kBlockSize;

    // The ciphertext: always a whole number of blocks, one more block when the plaintext
    // is a whole number already. None for a wrong key or IV size.
    static std::optional<Bytes> Encrypt(ByteView key, ByteView iv, ByteView plaintext);

    // None for a wrong key or IV size, a ciphertext that is empty or not whole blocks,
    // or padding that does not check (nearly always the sign of a wrong key; about one
    // wrong key in 256 still passes, so callers keep their own length or checksum).
    static std::optional<Bytes> Decrypt(ByteView key, ByteView iv, ByteView ciphertext);

    Aes256Cbc() = delete;
};

}  // namespace engine::crypto
