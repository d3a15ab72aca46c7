#pragma once
#include <string>

namespace zarvo {

// What a password change needs; the auth client turns it into a text dictionary.
struct PasswordChangeData {
    std::string Email;
    std::string Code;
    std::string NewPassword;
};

}  // namespace zarvo
