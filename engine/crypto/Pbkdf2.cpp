#include "engine/crypto/Pbkdf2.hpp"

// The iteration loop runs on the library's SHA-1 block function, which the 3.0 API
// keeps only among its deprecated calls: every EVP route copies a provider context
// (an allocation) per hash and costs twice the time. This file alone opts in; the rest
// of engine/crypto stays on the current API (OpenSsl.hpp).
#define OPENSSL_API_COMPAT 10101
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <climits>

namespace engine::crypto {
namespace {

constexpr std::size_t kBlock = SHA_CBLOCK;          // 64
constexpr std::size_t kDigest = SHA_DIGEST_LENGTH;  // 20

using Digest = std::array<std::uint8_t, kDigest>;

void Store(const SHA_CTX& state, std::uint8_t* out) {
    const std::uint32_t h[] = {state.h0, state.h1, state.h2, state.h3, state.h4};
    for (std::size_t i = 0; i < 5; ++i) {
        out[4 * i] = static_cast<std::uint8_t>(h[i] >> 24);
        out[4 * i + 1] = static_cast<std::uint8_t>(h[i] >> 16);
        out[4 * i + 2] = static_cast<std::uint8_t>(h[i] >> 8);
        out[4 * i + 3] = static_cast<std::uint8_t>(h[i]);
    }
}

// HMAC-SHA1 with the key's inner and outer pad blocks hashed once per derivation: every
// MAC starts from copies of these two states, so an iteration costs two SHA-1 block
// compressions and no key processing.
class KeyedSha1 {
public:
    explicit KeyedSha1(ByteView key) {
        std::array<std::uint8_t, kBlock> block{};
        if (key.size() > kBlock) {
            SHA1(key.data(), key.size(), block.data());
        } else {
            std::copy(key.begin(), key.end(), block.begin());
        }
        std::array<std::uint8_t, kBlock> pad;
        for (std::size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x36;
        SHA1_Init(&inner_);
        SHA1_Update(&inner_, pad.data(), pad.size());
        for (std::size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x5c;
        SHA1_Init(&outer_);
        SHA1_Update(&outer_, pad.data(), pad.size());
        OPENSSL_cleanse(block.data(), block.size());
        OPENSSL_cleanse(pad.data(), pad.size());
        // A digest after a pad block fills one block: the digest, the 0x80 end mark and
        // the message length in bits (pad block plus digest).
        tail_[kDigest] = 0x80;
        constexpr std::uint32_t bits = (kBlock + kDigest) * 8;
        tail_[kBlock - 2] = static_cast<std::uint8_t>(bits >> 8);
        tail_[kBlock - 1] = static_cast<std::uint8_t>(bits);
    }
    ~KeyedSha1() {
        OPENSSL_cleanse(&inner_, sizeof inner_);
        OPENSSL_cleanse(&outer_, sizeof outer_);
        OPENSSL_cleanse(tail_.data(), tail_.size());
    }
    KeyedSha1(const KeyedSha1&) = delete;
    KeyedSha1& operator=(const KeyedSha1&) = delete;

    // out = HMAC(key, first || second), for messages of any length.
    void Mac(ByteView first, ByteView second, Digest& out) {
        SHA_CTX state = inner_;
        SHA1_Update(&state, first.data(), first.size());
        SHA1_Update(&state, second.data(), second.size());
        SHA1_Final(tail_.data(), &state);
        Outer(out);
    }
    // out = HMAC(key, the previous MAC): one pre-padded block per hash.
    void Chain(Digest& out) {
        std::copy(out.begin(), out.end(), tail_.begin());
        SHA_CTX state = inner_;
        SHA1_Transform(&state, tail_.data());
        Store(state, tail_.data());
        Outer(out);
    }

private:
    // The outer hash of the inner digest standing at the start of tail_.
    void Outer(Digest& out) {
        SHA_CTX state = outer_;
        SHA1_Transform(&state, tail_.data());
        Store(state, out.data());
    }

    SHA_CTX inner_;
    SHA_CTX outer_;
    std::array<std::uint8_t, kBlock> tail_{};
};

}  // namespace

std::optional<Bytes> Pbkdf2::HmacSha1(ByteView password, ByteView salt, std::uint32_t iterations, std::size_t length) {
    if (iterations == 0 || iterations > INT_MAX || length == 0 || length > kMaxLength) return std::nullopt;
    if (password.size() > INT_MAX || salt.size() > INT_MAX) return std::nullopt;
    KeyedSha1 mac(password);
    Bytes out(length);
    Digest u;
    Digest t;
    for (std::uint32_t index = 1, done = 0; done < length; ++index) {
        // T_i = U_1 ^ ... ^ U_c with U_1 = PRF(P, S || INT(i)) and U_j = PRF(P, U_{j-1}).
        const std::array<std::uint8_t, 4> counter{
            static_cast<std::uint8_t>(index >> 24), static_cast<std::uint8_t>(index >> 16),
            static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
        mac.Mac(salt, counter, u);
        t = u;
        for (std::uint32_t j = 1; j < iterations; ++j) {
            mac.Chain(u);
            for (std::size_t k = 0; k < kDigest; ++k) t[k] ^= u[k];
        }
        const std::size_t take = std::min(kDigest, length - done);
        std::copy_n(t.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += static_cast<std::uint32_t>(take);
    }
    OPENSSL_cleanse(u.data(), u.size());
    OPENSSL_cleanse(t.data(), t.size());
    return out;
}

}  // namespace engine::crypto
