#pragma once
// A password-reset record: the e-mail address and its reset code. A record without a
// code (none after a used code was cleared) never matches any code.
#include <optional>
#include <string>
#include <string_view>

namespace zarvo {

class IPasswordResetData {
public:
    virtual ~IPasswordResetData() = default;

    virtual const std::string& Email() const = 0;
    virtual void SetEmail(std::string value) = 0;
    virtual const std::optional<std::string>& Code() const = 0;
    virtual void SetCode(std::optional<std::string> value) = 0;

    // Whether `code` is this record's code. Stores that keep a digest of the code
    // compare digests; the plain comparison runs in time independent of the texts.
    virtual bool Matches(std::string_view code) const;
};

}  // namespace zarvo
