#pragma once
// A chat line inside a lobby.
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyChatPacket final : public SerializablePacket {
public:
    std::string Sender;
    std::string Message;
    bool IsError = false;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
