/*
 * Loads the receipt keys from text and makes a pair when there is no private key file. Both
 * loaders read through ReadKeyFile and decode with FromBase64. ReadKeyFile returns none for an
 * absent file as well as for a refused one, and only the second sets `error`. The loaders tell the
 * two apart by that string, so it must be empty when they are called.
 */
#include "engine/store/StoreKeys.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/base/EngineLog.hpp"
#include "engine/base/PrivateFiles.hpp"
#include "engine/crypto/Base64.hpp"

namespace engine::store {
namespace {

using crypto::Ed25519;

// Trailing line ends and spaces are dropped first, because the key files are written with a final
// newline.
template <class Key>
std::optional<Key> FromBase64(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    const auto bytes = crypto::Base64::Decode(text);
    // The size must match before the copy, which writes into a fixed-size array with no bounds
    // check: 31 or 33 decoded bytes are refused.
    if (!bytes || bytes->size() != Key{}.size()) return std::nullopt;
    Key key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    return key;
}

// The file's text; none when it does not exist. `owner-only` refuses a file that the group
// or others may use.
std::optional<std::string> ReadKeyFile(const std::filesystem::path& path, bool ownerOnly, std::string& error) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    // The mask is octal 077. Mode 0600 leaves 0 and passes; mode 0640 leaves 040 and is refused.
    if (ownerOnly && (status.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = "The store key file " + path.string() +
                " may be used by other users than its owner: it is ignored (make it mode 0600)";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    // Inserting a stream buffer that yields no characters sets the fail bit, so an empty file is
    // reported here too.
    if (!file || !(text << file.rdbuf())) {
        error = "The store key file " + path.string() + " cannot be read";
        return std::nullopt;
    }
    return text.str();
}

}  // namespace

std::optional<Ed25519::PublicKey> StoreKeys::LoadPublic(const char* environment,
                                                        const std::filesystem::path& dataFolder, std::string& error) {
    // A variable that is set decides alone: a bad value is an error and does not fall back to the
    // file.
    if (environment != nullptr && *environment != '\0') {
        if (auto key = FromBase64<Ed25519::PublicKey>(environment)) return key;
        error = std::string(EnvironmentVariable) + " is not the Base64 of a 32-byte public key";
        return std::nullopt;
    }
    const std::filesystem::path path = dataFolder / PublicFileName;
    const std::optional<std::string> text = ReadKeyFile(path, false, error);
    if (!text) {
        // A text already set by ReadKeyFile says more than this one, so it is kept.
        if (error.empty()) error = "No store public key: neither " + std::string(EnvironmentVariable) + " nor " +
                                   path.string() + " is set";
        return std::nullopt;
    }
    if (auto key = FromBase64<Ed25519::PublicKey>(*text)) return key;
    error = "The store public key file " + path.string() + " does not hold a Base64 32-byte key";
    return std::nullopt;
}

std::optional<Ed25519::PrivateKey> StoreKeys::LoadOrCreatePrivate(const std::filesystem::path& dataFolder,
                                                                  std::string& error) {
    const std::filesystem::path privatePath = dataFolder / PrivateFileName;
    const std::filesystem::path publicPath = dataFolder / PublicFileName;
    if (const auto text = ReadKeyFile(privatePath, true, error)) {
        if (auto key = FromBase64<Ed25519::PrivateKey>(*text)) return key;
        error = "The store key file " + privatePath.string() + " does not hold a Base64 32-byte key";
        return std::nullopt;
    }
    // Only an absent private file goes on to creation. A file that was refused or unreadable ends
    // here, so its key is not replaced by a new one.
    if (!error.empty()) return std::nullopt;
    const std::optional<Ed25519::KeyPair> pair = Ed25519::Generate();
    if (!pair) {
        error = "No store key could be made: the key generator failed";
        return std::nullopt;
    }
    PrivateFiles::CreateFolders(dataFolder);
    // The public half first: a process that finds the private file finds its public one.
    if (std::error_code e = PrivateFiles::WriteNew(publicPath, crypto::Base64::Encode(pair->publicKey) + "\n")) {
        // A public file without its private one also ends here, because WriteNew does not
        // overwrite: the key that others already read stays in place.
        error = "The store public key file " + publicPath.string() + " cannot be written: " + e.message();
        return std::nullopt;
    }
    if (std::error_code e = PrivateFiles::WriteNew(privatePath, crypto::Base64::Encode(pair->privateKey) + "\n")) {
        std::error_code ignored;
        // Without this removal the leftover public file would block creation at each later start.
        // The removal's own error is dropped so that the message reports the failed write.
        std::filesystem::remove(publicPath, ignored);
        error = "The store key file " + privatePath.string() + " cannot be written: " + e.message();
        return std::nullopt;
    }
    EngineLog::Info("No store key was set: a new pair was written to " + privatePath.string() + " and " +
                    publicPath.string() + " (mode 0600)");
    return pair->privateKey;
}

}  // namespace engine::store
