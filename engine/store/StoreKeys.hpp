#pragma once
// The signing keys of the store's receipts (Ed25519). The store signs each receipt with
// its private key; a map server checks receipts with the public key alone.
//
// Public key (what a map server reads), from the first of these that is present:
//   1. the environment variable ZARVO_STORE_PUBLIC_KEY, when set and not empty: the
//      Base64 of the 32-byte raw public key (the deployment's setting, for a real store);
//   2. the file "store-public-key" in the persistent data folder, one Base64 line.
// A value that is not a Base64 32-byte key is refused with an error line.
//
// Private key (what the local stand-in store reads): the file "store-key" in the data
// folder, one Base64 line of the 32-byte seed, usable by its owner alone (mode 0600 or
// stricter; a file that the group or others may use is refused, like the permission
// keys). At the first start, when neither file exists, a new pair is written: both files
// owner-only, created exclusively and never overwritten, so processes that share the data
// folder (the client's stand-in and the local map servers) agree on the pair with no
// configuration. Keys are secrets and never logged. Any thread; the files are read anew
// at each call.
#include <filesystem>
#include <optional>
#include <string>

#include "engine/crypto/Ed25519.hpp"

namespace engine::store {

struct StoreKeys {
    static constexpr const char* EnvironmentVariable = "ZARVO_STORE_PUBLIC_KEY";
    static constexpr const char* PrivateFileName = "store-key";
    static constexpr const char* PublicFileName = "store-public-key";

    // `environment`: the variable's value, or null when it is not set. None, with `error`
    // set, when no usable key was found.
    static std::optional<crypto::Ed25519::PublicKey> LoadPublic(const char* environment,
                                                                const std::filesystem::path& dataFolder,
                                                                std::string& error);
    // The stand-in's private key, written with its public key at the first start.
    static std::optional<crypto::Ed25519::PrivateKey> LoadOrCreatePrivate(const std::filesystem::path& dataFolder,
                                                                          std::string& error);
};

}  // namespace engine::store
