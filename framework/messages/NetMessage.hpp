#pragma once
// A multiplayer-layer message carried in a framework frame's body: any record with one
// `Serialize(stream)` for both directions (engine/net/NetStreams.hpp), written with the
// layer's own little-endian, packed encodings rather than the framework's big-endian ones.
//   NetMessage::ToBytes(message)   the message's bytes
//   NetMessage::Read<T>(bytes)     one message that must use every byte
//   NetMessage::ReadList<T>(bytes) a 4-byte little-endian count, then that many messages,
//                                  every byte used
// Reading refuses (engine::NetEncodingError) bytes that end early, are left over, or a
// count that is negative or larger than the bytes that follow.
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/NetStreams.hpp"
#include "framework/messages/SNetworkReader.hpp"
#include "framework/messages/SNetworkWriter.hpp"
#include "framework/wire/ISerializablePacket.hpp"

namespace zarvo {

// Framework packets declare their fields the same way for the big-endian streams; they
// stay packets.
template <class T>
concept NetSerializable = std::default_initializable<T> && !std::is_base_of_v<ISerializablePacket, T> &&
                          requires(T & t, engine::NetWriteStream& w, engine::NetReadStream& r) {
    t.Serialize(w);
    t.Serialize(r);
};

struct NetMessage {
    template <NetSerializable T>
    static std::vector<std::uint8_t> ToBytes(const T& message) {
        SNetworkWriter writer;
        engine::NetWriteStream stream(writer);
        const_cast<T&>(message).Serialize(stream);  // a writing stream never changes the record
        return writer.TakeBytes();
    }

    template <NetSerializable T>
    static T Read(std::span<const std::uint8_t> bytes) {
        SNetworkReader reader(bytes);
        T message = ReadOne<T>(reader);
        Finish(reader);
        return message;
    }

    template <NetSerializable T>
    static std::vector<T> ReadList(std::span<const std::uint8_t> bytes) {
        SNetworkReader reader(bytes);
        const std::int32_t count = reader.ReadInt32();
        if (count < 0 || static_cast<std::size_t>(count) > reader.Remaining())
            throw engine::NetEncodingError("list of " + std::to_string(count) + " messages in " +
                                           std::to_string(reader.Remaining()) + " bytes");
        std::vector<T> list;
        list.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) list.push_back(ReadOne<T>(reader));
        Finish(reader);
        return list;
    }

    NetMessage() = delete;

private:
    template <class T>
    static T ReadOne(engine::NetworkReader& reader) {
        engine::NetReadStream stream(reader);
        T message{};
        message.Serialize(stream);
        return message;
    }
    static void Finish(const engine::NetworkReader& reader) {
        if (reader.Remaining() != 0)
            throw engine::NetEncodingError(std::to_string(reader.Remaining()) + " bytes left after the message");
    }
};

}  // namespace zarvo
