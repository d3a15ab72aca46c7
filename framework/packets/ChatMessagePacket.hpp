#pragma once
// A chat message between the chat clients and the master's chat module.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class ChatMessagePacket final : public SerializablePacket {
public:
    // Values of Type.
    static constexpr std::uint8_t Unknown = 0;
    static constexpr std::uint8_t PrivateMessage = 1;
    static constexpr std::uint8_t ChannelMessage = 2;

    std::uint8_t Type = Unknown;
    std::string Receiver;
    std::string Sender;
    std::string Message;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
