#pragma once
// An account record of an account store. `Password` holds the stored password text
// (iterations, salt and hash), never the password itself. An empty `Token` means the
// account has no log-in token. `Properties` are free account properties that travel in
// the account packets.
#include "engine/base/Event.hpp"

#include <map>
#include <memory>
#include <string>

namespace zarvo {

class IAccountData {
public:
    using PropertyMap = std::map<std::string, std::string>;
    using ChangeEvent = engine::Event<std::shared_ptr<IAccountData>>;

    virtual ~IAccountData() = default;

    virtual const std::string& Username() const = 0;
    virtual void SetUsername(std::string value) = 0;
    virtual const std::string& Password() const = 0;
    virtual void SetPassword(std::string value) = 0;
    virtual const std::string& Email() const = 0;
    virtual void SetEmail(std::string value) = 0;
    virtual const std::string& Token() const = 0;
    virtual void SetToken(std::string value) = 0;

    virtual bool IsAdmin() const = 0;
    virtual void SetIsAdmin(bool value) = 0;
    virtual bool IsGuest() const = 0;
    virtual void SetIsGuest(bool value) = 0;
    virtual bool IsEmailConfirmed() const = 0;
    virtual void SetIsEmailConfirmed(bool value) = 0;

    virtual const PropertyMap& Properties() const = 0;
    virtual void SetProperties(PropertyMap value) = 0;

    // Raised with the record by MarkAsDirty.
    virtual ChangeEvent& OnChange() = 0;
    // Raises OnChange with this record when anyone listens; nothing else.
    virtual void MarkAsDirty() = 0;
};

}  // namespace zarvo
