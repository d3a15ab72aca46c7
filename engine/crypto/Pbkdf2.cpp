#include "engine/crypto/Pbkdf2.hpp"

#include "engine/crypto/OpenSsl.hpp"

#include <climits>

namespace engine::crypto {

std::optional<Bytes> Pbkdf2::HmacSha1(ByteView password, ByteView salt, std::uint32_t iterations,
                                      std::size_t length) {
    if (iterations == 0 || iterations > INT_MAX || length == 0 || length > kMaxLength) return std::nullopt;
    if (password.size() > INT_MAX || salt.size() > INT_MAX) return std::nullopt;
    // The library wants non-null pointers even for empty inputs.
    static const std::uint8_t kEmpty = 0;
    const char* pass = password.empty() ? reinterpret_cast<const char*>(&kEmpty)
                                        : reinterpret_cast<const char*>(password.data());
    const unsigned char* saltData = salt.empty() ? &kEmpty : salt.data();
    Bytes out(length);
    if (PKCS5_PBKDF2_HMAC(pass, static_cast<int>(password.size()), saltData, static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha1(), static_cast<int>(length), out.data()) != 1) {
        return std::nullopt;
    }
    return out;
}

}  // namespace engine::crypto
