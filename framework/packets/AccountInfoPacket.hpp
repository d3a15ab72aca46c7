/*
 * Holds the account fields and lists them once in Serialize, where the stream type decides between
 * reading and writing.
 */
#pragma once
// The account of a successful log-in.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class AccountInfoPacket final : public SerializedPacket<AccountInfoPacket> {
public:
    std::string Username;
    bool IsAdmin = false;
    bool IsGuest = false;
    // Equality tells an absent dictionary from an empty one.
    std::optional<StringDictionary> Properties;

    // The order of calls is the wire order.
    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Username);
        s.Bool(IsAdmin);
        s.Bool(IsGuest);
        s.Dictionary(Properties);
    }

    bool operator==(const AccountInfoPacket&) const = default;
};

}  // namespace zarvo
