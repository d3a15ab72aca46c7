#pragma once
// Tokens and codes as the document and MongoDB stores keep them: the SHA-256 digest of the
// secret in lower-case hexadecimal, so that a copy of the database lets no one log in or
// reset a password. An empty secret has no digest (stored as null) and matches nothing.
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

struct SecretDigest {
    // The digest text; none for an empty secret.
    static std::optional<std::string> Of(std::string_view secret);
    // Whether the secret's digest is `digest`, in time independent of where they differ.
    static bool Matches(std::string_view digest, std::string_view secret);
};

}  // namespace zarvo
