#pragma once
// The user-name rules of the accounts module's registration.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

struct AuthModuleConfig {
    // Lower-cased names that cannot be registered.
    std::vector<std::string> ForbiddenUsernames;
    // Words that no lower-cased name may contain (compared as given, so only lower-case
    // entries can match).
    std::vector<std::string> ForbiddenWordsInUsernames;
    // Limits in UTF-16 text units.
    std::int32_t UsernameMaxChars = 12;
    std::int32_t UsernameMinChars = 3;
    // The fewest characters (UTF-16 text units) of a new password set with a reset code:
    // the registration screen's rule.
    std::int32_t PasswordMinChars = 4;
};

}  // namespace zarvo
