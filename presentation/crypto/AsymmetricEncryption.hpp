#pragma once
// RSA encryption of short texts with keys passed as XML texts of RSA parameters:
//   <RSAKeyValue><Modulus>B64</Modulus><Exponent>B64</Exponent></RSAKeyValue>
// and, for a private key, also <P>, <Q>, <DP>, <DQ>, <InverseQ> and <D> (each the Base64
// of a big-endian number). OAEP padding (SHA-1) is the default; PKCS#1 v1.5 padding
// remains for peers that need it.
//
// Argument checks throw ArgumentError with the message and the argument's name; failures
// of the RSA operation itself (a malformed key, data that does not decrypt) throw
// std::runtime_error. Key generation takes a noticeable time: keep it off the frame loop.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/crypto/Bytes.hpp"

namespace zarvo::Mossgate {

struct ArgumentError : std::invalid_argument {
    ArgumentError(const std::string& message, std::string argument)
        : std::invalid_argument(message), paramName(std::move(argument)) {}
    std::string paramName;
};

class AsymmetricEncryption {
public:
    static inline bool optimalAsymmetricEncryptionPadding = true;

    static void GenerateKeys(int keySize, std::string& publicKeyXml, std::string& publicAndPrivateKeyXml);
    static std::string EncryptText(std::string_view text, int keySize, std::string_view publicKeyXml);
    static engine::crypto::Bytes Encrypt(engine::crypto::ByteView data, int keySize, std::string_view publicKeyXml);
    static std::string DecryptText(std::string_view text, int keySize, std::string_view publicAndPrivateKeyXml);
    static engine::crypto::Bytes Decrypt(engine::crypto::ByteView data, int keySize,
                                         std::string_view publicAndPrivateKeyXml);
    // The largest plaintext for a key size: k − 42 bytes with OAEP, k − 11 without
    // (k = keySize / 8).
    static int GetMaxDataLength(int keySize);
    static bool IsKeySizeValid(int keySize) { return keySize >= 2048 && keySize <= 16384 && keySize % 8 == 0; }

    AsymmetricEncryption() = delete;
};

}  // namespace zarvo::Mossgate
