/*
 * Feeds the parts in order through one OpenSSL digest context, so {"ab", "c"} and {"abc"} hash
 * alike without being joined in memory.
 */
#include "engine/crypto/Sha256.hpp"

#include "engine/crypto/OpenSsl.hpp"

namespace engine::crypto {

std::optional<Sha256::Digest> Sha256::Hash(std::initializer_list<ByteView> parts) {
    ossl::Ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex2(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    for (ByteView part : parts) {
        // An empty view may hold a null pointer and would add nothing to the digest.
        if (!part.empty() && EVP_DigestUpdate(ctx.get(), part.data(), part.size()) != 1) return std::nullopt;
    }
    Digest digest{};
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest.data(), &size) != 1 || size != digest.size()) return std::nullopt;
    return digest;
}

}  // namespace engine::crypto
