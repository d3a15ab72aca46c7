#pragma once
// The C++ type of each body form of the op-code table, and the checked decoding of a body
// into it. A body that does not hold its form raises SerializationError; nothing of a
// malformed body is kept.
//
//   Nothing  NoBody (any bytes ignored)    Int       std::int32_t (exactly 4 bytes)
//   Bytes    std::vector<std::uint8_t>     TextMap   StringDictionary
//   Text     std::string (UTF-8, repaired) TextList  std::vector<std::string>
//   Packet   the packet type the handler takes (an ISerializablePacket)
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Utf8.hpp"
#include "framework/messages/OpCodeTable.hpp"
#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "framework/wire/ISerializablePacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

// The request of an op code whose form is Nothing.
struct NoBody {};

// True when T is the C++ type of the form.
template <class T>
constexpr bool TakesForm(BodyForm form) {
    switch (form) {
        case BodyForm::Nothing:
            return std::is_same_v<T, NoBody>;
        case BodyForm::Bytes:
            return std::is_same_v<T, std::vector<std::uint8_t>>;
        case BodyForm::Text:
            return std::is_same_v<T, std::string>;
        case BodyForm::Int:
            return std::is_same_v<T, std::int32_t>;
        case BodyForm::TextMap:
            return std::is_same_v<T, StringDictionary>;
        case BodyForm::TextList:
            return std::is_same_v<T, std::vector<std::string>>;
        case BodyForm::Packet:
            return std::is_base_of_v<ISerializablePacket, T>;
        case BodyForm::PacketList:
            return false;  // an answer form only
    }
    return false;
}

// The body read as T (TakesForm<T> of the body's form).
template <class T>
T DecodeBody(std::span<const std::uint8_t> bytes) {
    T value{};
    if constexpr (std::is_same_v<T, std::vector<std::uint8_t>>) {
        value.assign(bytes.begin(), bytes.end());
    } else if constexpr (std::is_same_v<T, std::string>) {
        value = Utf8::Decode(bytes);
    } else if constexpr (std::is_same_v<T, std::int32_t>) {
        if (bytes.size() != 4)
            throw SerializationError("an integer body is 4 bytes, not " + std::to_string(bytes.size()));
        value = static_cast<std::int32_t>((std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
                                          (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]});
    } else if constexpr (std::is_same_v<T, StringDictionary> || std::is_same_v<T, std::vector<std::string>>) {
        SerializationExtensions::FromBytes(value, bytes);
    } else if constexpr (std::is_base_of_v<ISerializablePacket, T>) {
        EndianBinaryReader reader(bytes);
        value.FromBinaryReader(reader);
    } else {
        static_assert(std::is_same_v<T, NoBody>, "no body form has this type");
    }
    return value;
}

}  // namespace zarvo
