#include "engine/crypto/Pbkdf2.hpp"

#include "engine/crypto/OpenSsl.hpp"

#include <algorithm>
#include <array>
#include <climits>

namespace engine::crypto {
namespace {

constexpr std::size_t kBlock = 64;   // SHA-1 input block
constexpr std::size_t kDigest = 20;  // SHA-1 output

using Digest = std::array<std::uint8_t, kDigest>;

const EVP_MD* Sha1() {
    // Fetched once: an implicit fetch per context would look the provider up every time.
    static EVP_MD* const md = EVP_MD_fetch(nullptr, "SHA1", nullptr);
    return md;
}

// HMAC-SHA1 with the key's inner and outer pad blocks hashed once: every MAC of the
// derivation starts from copies of these two states, so an iteration costs two SHA-1
// compressions instead of four and no key processing at all.
class KeyedSha1 {
public:
    bool Init(ByteView key) {
        if (!inner_ || !outer_ || !work_ || Sha1() == nullptr) return false;
        std::array<std::uint8_t, kBlock> block{};
        if (key.size() > kBlock) {
            unsigned int size = 0;
            if (EVP_Digest(key.data(), key.size(), block.data(), &size, Sha1(), nullptr) != 1) return false;
        } else {
            std::copy(key.begin(), key.end(), block.begin());
        }
        std::array<std::uint8_t, kBlock> pad;
        for (std::size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x36;
        if (!Start(inner_.get(), pad)) return false;
        for (std::size_t i = 0; i < kBlock; ++i) pad[i] = block[i] ^ 0x5c;
        const bool ok = Start(outer_.get(), pad);
        OPENSSL_cleanse(block.data(), block.size());
        OPENSSL_cleanse(pad.data(), pad.size());
        return ok;
    }

    // out = HMAC(key, first || second).
    bool Mac(ByteView first, ByteView second, Digest& out) {
        unsigned int size = 0;
        return EVP_MD_CTX_copy_ex(work_.get(), inner_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), first.data(), first.size()) == 1 &&
               (second.empty() || EVP_DigestUpdate(work_.get(), second.data(), second.size()) == 1) &&
               EVP_DigestFinal_ex(work_.get(), out.data(), &size) == 1 &&
               EVP_MD_CTX_copy_ex(work_.get(), outer_.get()) == 1 &&
               EVP_DigestUpdate(work_.get(), out.data(), out.size()) == 1 &&
               EVP_DigestFinal_ex(work_.get(), out.data(), &size) == 1;
    }

private:
    static bool Start(EVP_MD_CTX* ctx, const std::array<std::uint8_t, kBlock>& pad) {
        return EVP_DigestInit_ex(ctx, Sha1(), nullptr) == 1 && EVP_DigestUpdate(ctx, pad.data(), pad.size()) == 1;
    }

    ossl::Ptr<EVP_MD_CTX> inner_{EVP_MD_CTX_new()};
    ossl::Ptr<EVP_MD_CTX> outer_{EVP_MD_CTX_new()};
    ossl::Ptr<EVP_MD_CTX> work_{EVP_MD_CTX_new()};
};

}  // namespace

std::optional<Bytes> Pbkdf2::HmacSha1(ByteView password, ByteView salt, std::uint32_t iterations,
                                      std::size_t length) {
    if (iterations == 0 || iterations > INT_MAX || length == 0 || length > kMaxLength) return std::nullopt;
    if (password.size() > INT_MAX || salt.size() > INT_MAX) return std::nullopt;
    KeyedSha1 mac;
    if (!mac.Init(password)) return std::nullopt;
    Bytes out(length);
    Digest u;
    Digest t;
    for (std::uint32_t index = 1, done = 0; done < length; ++index) {
        // T_i = U_1 ^ ... ^ U_c with U_1 = PRF(P, S || INT(i)) and U_j = PRF(P, U_{j-1}).
        const std::array<std::uint8_t, 4> counter{static_cast<std::uint8_t>(index >> 24),
                                                  static_cast<std::uint8_t>(index >> 16),
                                                  static_cast<std::uint8_t>(index >> 8),
                                                  static_cast<std::uint8_t>(index)};
        if (!mac.Mac(salt, counter, u)) return std::nullopt;
        t = u;
        for (std::uint32_t j = 1; j < iterations; ++j) {
            if (!mac.Mac(u, {}, u)) return std::nullopt;
            for (std::size_t k = 0; k < kDigest; ++k) t[k] ^= u[k];
        }
        const std::size_t take = std::min(kDigest, length - done);
        std::copy_n(t.begin(), take, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += take;
    }
    OPENSSL_cleanse(u.data(), u.size());
    OPENSSL_cleanse(t.data(), t.size());
    return out;
}

}  // namespace engine::crypto
