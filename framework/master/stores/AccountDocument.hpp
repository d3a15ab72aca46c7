#pragma once
// The JSON document of an account in the document and MongoDB stores:
//   {"Username", "Password", "Email", "Token" (the SHA-256 digest, or null without a
//    token), "IsAdmin", "IsGuest", "IsEmailConfirmed", "Properties" (text to text)}
// With keys, also "UsernameKey" and "EmailKey": the lower-cased, trimmed name and address
// that a store without expression indexes keeps unique. Reading a document that is not
// such an object raises std::invalid_argument.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "framework/master/stores/StoredAccount.hpp"

namespace zarvo {

struct AccountDocument {
    // The document of the fields; the token is digested here.
    static std::string ToJson(const StoredAccount::Fields& fields, bool withKeys);
    static StoredAccount::Fields FromJson(const std::string& json);
    // A JSON object {name: text} for a code record; null for no code.
    static std::string CodeJson(const std::string& email, const std::optional<std::string>& digest, bool withKeys);
    // Email and code digest of a code record.
    static std::pair<std::string, std::optional<std::string>> CodeFromJson(const std::string& json);
    // The lower-cased, trimmed form under which names and addresses are unique.
    static std::string Key(std::string_view text);
};

}  // namespace zarvo
