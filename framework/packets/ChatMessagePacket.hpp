/*
 * Carries a type byte and three texts, with one Serialize listing them for both reading and
 * writing. A default packet has type Unknown until Of, a read or the caller sets it.
 */
#pragma once
// A chat message between the chat clients and the master's chat module.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class ChatMessagePacket final : public SerializedPacket<ChatMessagePacket> {
public:
    // Values of Type.
    static constexpr std::uint8_t Unknown = 0;
    static constexpr std::uint8_t PrivateMessage = 1;
    static constexpr std::uint8_t ChannelMessage = 2;

    std::uint8_t Type = Unknown;
    std::string Receiver;
    std::string Sender;
    std::string Message;

    // Takes the texts by value and moves them in, so a caller's temporaries need no copy. The type
    // is stored as given, even outside the values above.
    static ChatMessagePacket Of(std::uint8_t type, std::string receiver, std::string sender, std::string message) {
        ChatMessagePacket packet;
        packet.Type = type;
        packet.Receiver = std::move(receiver);
        packet.Sender = std::move(sender);
        packet.Message = std::move(message);
        return packet;
    }

    template <class Stream>
    void Serialize(Stream& s) {
        s.Byte(Type);
        s.Text(Receiver);
        s.Text(Sender);
        s.Text(Message);
    }

    bool operator==(const ChatMessagePacket&) const = default;
};

}  // namespace zarvo
