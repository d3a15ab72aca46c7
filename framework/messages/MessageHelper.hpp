#pragma once
// The one place through which code makes framework messages and parses frames. The
// factory is shared by the process; replace it (SetFactory) at start-up, before traffic.
//
// A message may also carry a multiplayer-layer message (NetMessage.hpp): its body is then
// written with that layer's own writer.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/messages/IMessage.hpp"
#include "framework/messages/IMessageFactory.hpp"
#include "framework/messages/NetMessage.hpp"
#include "framework/wire/ISerializablePacket.hpp"
#include "framework/wire/SerializablePacket.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

class MessageHelper {
public:
    static const IMessageFactory& Factory();
    // Replaces the shared factory; null restores the default MessageFactory.
    static void SetFactory(std::shared_ptr<const IMessageFactory> factory);

    static std::unique_ptr<IMessage> Create(std::int16_t opCode);
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, std::vector<std::uint8_t> data);
    // The packet's bytes; throws SerializationError when the packet cannot be written
    // (a text of 32768 bytes or more), in which case nothing is made.
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, const ISerializablePacket& packet);
    // The text's UTF-8 bytes.
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, std::string_view text);
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, const char* text) {
        return Create(opCode, std::string_view(text));
    }
    // 4 bytes, big-endian.
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, std::int32_t value);
    // A multiplayer-layer message's bytes; engine::NetEncodingError when it cannot be
    // written (a text of 32768 bytes or more), in which case nothing is made.
    template <NetSerializable T>
    static std::unique_ptr<IMessage> Create(std::int16_t opCode, const T& message) {
        return Create(opCode, NetMessage::ToBytes(message));
    }

    // Parses a frame through the factory: null (and a log line) for a malformed frame.
    static std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                        std::shared_ptr<IPeer> peer);
    // As above, the log line of a malformed frame given in `error` instead of written.
    static std::shared_ptr<IIncommingMessage> FromBytes(std::span<const std::uint8_t> buffer, std::size_t start,
                                                        std::shared_ptr<IPeer> peer, std::string& error);

    // Fills `packet` from the bytes; SerializationError on malformed bytes.
    template <typename Packet>
    static Packet& Deserialize(std::span<const std::uint8_t> bytes, Packet& packet) {
        return SerializablePacket::FromBytes(bytes, packet);
    }

    // An int32 count, then that many packets, each made by `creator()`, filled in place.
    template <typename Creator>
    static auto DeserializeList(std::span<const std::uint8_t> bytes, Creator creator) {
        using T = std::invoke_result_t<Creator&>;
        std::vector<T> list;
        SerializationExtensions::FromBytes(list, bytes, creator);
        return list;
    }
};

}  // namespace zarvo
