#pragma once
// A received framework message. The ids swap names on the way in: the sender's request
// id arrives as AckResponseId (the id under which this message must be answered), the
// sender's response id as AckRequestId (the request of ours that it completes).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/messages/NetMessage.hpp"
#include "framework/messages/ResponseStatus.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/ISerializablePacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

class IMessage;
class IPeer;

class IIncommingMessage {
public:
    virtual ~IIncommingMessage() = default;

    // Always 0 on a parsed frame: what the frame announced shows in the ids present.
    virtual std::uint8_t Flags() const = 0;
    virtual std::int16_t OpCode() const = 0;
    // The peer the frame arrived from.
    virtual const std::shared_ptr<IPeer>& Peer() const = 0;
    virtual std::optional<std::int32_t> AckResponseId() const = 0;
    virtual std::optional<std::int32_t> AckRequestId() const = 0;
    // True when the sender waits for an answer.
    virtual bool IsExpectingResponse() const = 0;
    virtual std::int32_t SequenceChannel() const = 0;
    virtual void SetSequenceChannel(std::int32_t channel) = 0;
    virtual ResponseStatus Status() const = 0;
    virtual bool HasData() const = 0;

    // Answers with this message's op code, reliably, under the sender's request id.
    // A message whose sender expects no answer is not answered: nothing is sent.
    virtual void Respond(IMessage& message, ResponseStatus status) = 0;
    virtual void Respond(std::vector<std::uint8_t> data, ResponseStatus status) = 0;
    virtual void Respond(const ISerializablePacket& packet, ResponseStatus status) = 0;
    virtual void Respond(ResponseStatus status) = 0;
    virtual void Respond(std::string_view text, ResponseStatus status) = 0;
    void Respond(const char* text, ResponseStatus status) { Respond(std::string_view(text), status); }
    virtual void Respond(std::int32_t value, ResponseStatus status) = 0;
    // A multiplayer-layer message's bytes.
    template <NetSerializable T>
    void Respond(const T& message, ResponseStatus status) {
        Respond(NetMessage::ToBytes(message), status);
    }

    virtual const std::vector<std::uint8_t>& AsBytes() const = 0;
    // The data as UTF-8 text (malformed sequences replaced).
    virtual std::string AsString() const = 0;
    // `defaultValue` when there is no data, else the text.
    virtual std::string AsString(std::string_view defaultValue) const = 0;
    // The first 4 data bytes as a big-endian signed integer; SerializationError when
    // fewer than 4 bytes came.
    virtual std::int32_t AsInt() const = 0;

    // Fills `packet` from the data; SerializationError on a malformed body.
    template <typename Packet>
    Packet& Deserialize(Packet& packet) const {
        EndianBinaryReader reader(AsBytes());
        packet.FromBinaryReader(reader);
        return packet;
    }

    // One multiplayer-layer message read with that layer's reader; every byte must be used
    // (engine::NetEncodingError otherwise).
    template <NetSerializable T>
    T Deserialize() const {
        return NetMessage::Read<T>(AsBytes());
    }
    // The layer reader's 4-byte count, then that many multiplayer-layer messages.
    template <NetSerializable T>
    std::vector<T> DeserializeList() const {
        return NetMessage::ReadList<T>(AsBytes());
    }

    // An int32 count, then that many packets, each made by `creator()` and filled in place.
    template <typename Creator>
    auto DeserializeList(Creator creator) const {
        using T = std::invoke_result_t<Creator&>;
        std::vector<T> list;
        SerializationExtensions::FromBytes(list, AsBytes(), creator);
        return list;
    }
};

}  // namespace zarvo
