#pragma once
// The stored password text: the iteration count, ":", the Base64 salt, ":" and the
// Base64 hash, where the hash is PBKDF2-HMAC-SHA1 of the password's UTF-8 bytes over a
// random 24-byte salt with 1000 iterations, 24 bytes long.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

class PasswordHash {
public:
    static constexpr std::uint32_t kIterations = 1000;
    static constexpr std::size_t kSaltBytes = 24;
    static constexpr std::size_t kHashBytes = 24;
    // Stored texts asking for more work than this are refused, so that a damaged row
    // cannot stall the process.
    static constexpr std::uint32_t kMaxIterations = 1'000'000;

    // None when the random source or the derivation failed.
    static std::optional<std::string> Create(std::string_view password);
    // True when the stored text is well formed, its hash is 24 bytes and it matches the
    // password (compared in constant time).
    static bool Validate(std::string_view password, std::string_view stored);

    PasswordHash() = delete;
};

}  // namespace zarvo
