#pragma once
// The game's op codes on the master's frame, each declared once in ZARVO_GAME_OP_CODES with
// the C++ type of its request body and of its Success answer:
//   NoBody                  no body (a body that comes anyway is ignored)
//   std::string             UTF-8 text without a length prefix
//   RoomAccessPacket        a framework packet (big-endian framework writer)
//   the game's messages     the multiplayer layer's little-endian form (GameMessages.hpp)
// Refusals answer a text. From the rows follow the GameOpCodes constants, kGameOpCodeTable
// (lookups, the protocol page and its test), the typed handler registration of the master
// (GameOpCodeHandler.hpp) and the typed sender of clients and map servers (GameRequest).
// Every op code in use is a request; the senders take the framework's default time-out.
//
// 1001 means three things that stay apart: GameOpCodes::Start (no handler), the peer
// property GamePropCodes::MapAccess and CharacterSelectMsg::MsgId.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/base/Utf8.hpp"
#include "framework/messages/NetMessage.hpp"
#include "framework/messages/OpCodeBody.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/wire/EndianBinaryReader.hpp"
#include "zones/GameMessages.hpp"

namespace zarvo {

// clang-format off
//    name                    code  request                answer
#define ZARVO_GAME_OP_CODES(OP)                                                       \
    OP(Start,                 1001, NoBody,                NoBody)                    \
    OP(GetCurrentMapAccess,   1002, NoBody,                RoomAccessPacket)          \
    OP(EnterMapRequest,       1003, std::string,           RoomAccessPacket)          \
    OP(TeleportRequest,       1004, TeleportRequestPacket, RoomAccessPacket)          \
    OP(PlayerCreateCharacter, 1005, CharacterCreatePacket, NoBody)                    \
    OP(PlayerDeleteCharacter, 1006, CharacterDeletePacket, std::string)               \
    OP(PlayerGetCharacters,   1007, NoBody,                CharactersRespondPacket)
// clang-format on

struct GameOpCodes {
#define ZARVO_GAME_OP_CONSTANT(name, code, request, answer) static constexpr std::int16_t name = code;
    ZARVO_GAME_OP_CODES(ZARVO_GAME_OP_CONSTANT)
#undef ZARVO_GAME_OP_CONSTANT
};

struct GamePropCodes {
    // The peer property in which the master keeps a client's pending map access.
    static constexpr std::int32_t MapAccess = 1001;
};

// The wire form of a body type.
enum class GameBody : std::uint8_t { Nothing, Text, Packet, Message };

template <class T>
constexpr GameBody GameBodyOf() {
    if constexpr (std::is_same_v<T, NoBody>)
        return GameBody::Nothing;
    else if constexpr (std::is_same_v<T, std::string>)
        return GameBody::Text;
    else if constexpr (std::is_base_of_v<ISerializablePacket, T>)
        return GameBody::Packet;
    else {
        static_assert(NetSerializable<T>, "a game body is nothing, a text, a packet or a game message");
        return GameBody::Message;
    }
}

constexpr std::string_view GameBodyName(GameBody form) {
    switch (form) {
        case GameBody::Nothing:
            return "nothing";
        case GameBody::Text:
            return "text";
        case GameBody::Packet:
            return "packet";
        case GameBody::Message:
            return "message";
    }
    return "?";
}

struct GameOpCodeInfo {
    std::int16_t code;
    std::string_view name;
    GameBody request;
    GameBody answer;
};

#define ZARVO_GAME_OP_ROW(name, code, request, answer) \
    GameOpCodeInfo{code, #name, GameBodyOf<request>(), GameBodyOf<answer>()},
inline constexpr std::array kGameOpCodeTable{ZARVO_GAME_OP_CODES(ZARVO_GAME_OP_ROW)};
#undef ZARVO_GAME_OP_ROW

// The request and answer types of an op code; a code without a row does not compile.
template <std::int16_t Code>
struct GameOp;
#define ZARVO_GAME_OP_TYPES(name, code, request, answer) \
    template <>                                          \
    struct GameOp<code> {                                \
        using Request = request;                         \
        using Answer = answer;                           \
    };
ZARVO_GAME_OP_CODES(ZARVO_GAME_OP_TYPES)
#undef ZARVO_GAME_OP_TYPES

// The row of an op code; null for a code that is not the game's.
inline const GameOpCodeInfo* FindGameOpCode(std::int16_t code) {
    for (const auto& row : kGameOpCodeTable)
        if (row.code == code) return &row;
    return nullptr;
}

// The bytes of a body.
template <class T>
std::vector<std::uint8_t> EncodeGameBody(const T& body) {
    constexpr GameBody form = GameBodyOf<T>();
    if constexpr (form == GameBody::Nothing)
        return {};
    else if constexpr (form == GameBody::Text)
        return std::vector<std::uint8_t>(body.begin(), body.end());
    else if constexpr (form == GameBody::Packet)
        return body.ToBytes();
    else
        return NetMessage::ToBytes(body);
}

// A body read back; bytes that do not hold the form raise (SerializationError or
// engine::NetEncodingError, both std::runtime_error).
template <class T>
T DecodeGameBody(std::span<const std::uint8_t> bytes) {
    constexpr GameBody form = GameBodyOf<T>();
    if constexpr (form == GameBody::Nothing) {
        return {};
    } else if constexpr (form == GameBody::Text) {
        return Utf8::Decode(bytes);
    } else if constexpr (form == GameBody::Packet) {
        T packet;
        EndianBinaryReader reader(bytes);
        packet.FromBinaryReader(reader);
        return packet;
    } else {
        return NetMessage::Read<T>(bytes);
    }
}

}  // namespace zarvo
