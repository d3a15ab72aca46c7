#pragma once
// The account of a successful log-in.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class AccountInfoPacket final : public SerializablePacket {
public:
    std::string Username;
    bool IsAdmin = false;
    bool IsGuest = false;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
