/*
 * Holds a lobby chat line and passes its fields to a reading or writing stream in wire order.
 * IsError defaults to false, marking an ordinary line.
 */
#pragma once
// A chat line inside a lobby.
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyChatPacket final : public SerializedPacket<LobbyChatPacket> {
public:
    std::string Sender;
    std::string Message;
    bool IsError = false;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Sender);
        s.Text(Message);
        s.Bool(IsError);
    }

    bool operator==(const LobbyChatPacket&) const = default;
};

}  // namespace zarvo
