#pragma once
// A lobby member as the lobby's members see it. The dictionary comes first on the wire.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyMemberData : public SerializablePacket {
public:
    std::optional<StringDictionary> Properties;
    bool IsReady = false;
    std::string Username;
    std::string Team;  // team name, or empty

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
