/*
 * Encrypts and decrypts a whole buffer in one call through OpenSSL's EVP interface. Encrypt and
 * Decrypt both end in Run, which checks the sizes, makes a context for that call and joins what
 * the update and final steps write. Calls share nothing but the fetched cipher.
 */
#include "engine/crypto/Aes256Cbc.hpp"

#include "engine/crypto/OpenSsl.hpp"

#include <climits>

namespace engine::crypto {
namespace {

// Fetched once: implicit fetching by name on every call costs a lookup under a lock.
const EVP_CIPHER* Cipher() {
    // A failed fetch leaves null here, which Run turns into an empty result.
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    return cipher;
}

std::optional<Bytes> Run(bool encrypt, ByteView key, ByteView iv, ByteView input) {
    if (key.size() != Aes256Cbc::kKeySize || iv.size() != Aes256Cbc::kIvSize) return std::nullopt;
    // EVP counts in int, so the input plus one block of padding must still fit in one.
    if (input.size() > INT_MAX - Aes256Cbc::kBlockSize) return std::nullopt;
    const EVP_CIPHER* cipher = Cipher();
    ossl::Ptr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!cipher || !ctx) return std::nullopt;
    if (EVP_CipherInit_ex2(ctx.get(), cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr) != 1) {
        return std::nullopt;
    }
    // Padding adds 1 to 16 bytes when encrypting: 15 bytes become 16, and 16 become 32.
    Bytes out(input.size() + Aes256Cbc::kBlockSize);
    int written = 0;
    int last = 0;
    static const std::uint8_t kEmpty = 0;
    // An empty view may carry a null pointer, so a real address stands in with length 0.
    const std::uint8_t* in = input.empty() ? &kEmpty : input.data();
    const bool ok = EVP_CipherUpdate(ctx.get(), out.data(), &written, in, static_cast<int>(input.size())) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) == 1;
    if (!ok) {
        OPENSSL_cleanse(out.data(), out.size());  // a failed decryption may hold plaintext
        return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(written) + static_cast<std::size_t>(last));
    return out;
}

}  // namespace

std::optional<Bytes> Aes256Cbc::Encrypt(ByteView key, ByteView iv, ByteView plaintext) {
    return Run(true, key, iv, plaintext);
}

std::optional<Bytes> Aes256Cbc::Decrypt(ByteView key, ByteView iv, ByteView ciphertext) {
    if (ciphertext.empty() || ciphertext.size() % kBlockSize != 0) return std::nullopt;
    return Run(false, key, iv, ciphertext);
}

}  // namespace engine::crypto
