#pragma once
// The messages of the single-server path: engine messages on the game port
// ([u16 LE length][u16 LE id][payload], the payload in the layer's encodings of
// engine/net/NetStreams.hpp), each declared once here with its id and its fields in wire
// order. Writer, reader, the handlers' registration and the tests' fixtures all follow from
// these records and the one list SingleMessages.
//
//   1000 LoginMsg              client to server, right after connecting
//   1001 CharacterSelectMsg    client to server, the extra message of the add-player request
//                              (AddPlayerRequest: the packed controller id, then this)
//   1002 CharacterDeleteMsg    client to server
//   1003 CharacterCreateMsg    client to server
//   2000 ErrorMsg              server to client: a refusal, with whether the server closes
//                              the connection after it
//   2001 CharactersAvailableMsg server to client: the account's characters, in the order
//                              the indexes of 1001 and 1002 refer to
//
// These ids are this path's own: the master's op codes and the map server's add-player
// message of the same numbers are other messages on other connections.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/net/NetStreams.hpp"
#include "engine/net/NetworkConnection.hpp"

namespace zarvo::single {

struct LoginMsg {
    static constexpr std::uint16_t MsgId = 1000;
    std::string account;
    std::string password;  // the PBKDF2 digest of the typed password, 40 hex digits
    std::string version;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(account);
        s.Text(password);
        s.Text(version);
    }
};

struct CharacterSelectMsg {
    static constexpr std::uint16_t MsgId = 1001;
    std::int32_t index = 0;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(index);
    }
};

struct CharacterDeleteMsg {
    static constexpr std::uint16_t MsgId = 1002;
    std::int32_t index = 0;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(index);
    }
};

struct CharacterCreateMsg {
    static constexpr std::uint16_t MsgId = 1003;
    std::string name;
    std::int32_t classIndex = 0;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(name);
        s.Int(classIndex);
    }
};

struct ErrorMsg {
    static constexpr std::uint16_t MsgId = 2000;
    std::string text;
    bool causesDisconnect = false;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(text);
        s.Bool(causesDisconnect);
    }
};

struct CharacterPreview {
    std::string name;
    std::string className;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(name);
        s.Text(className);
    }
};

struct CharactersAvailableMsg {
    static constexpr std::uint16_t MsgId = 2001;
    std::vector<CharacterPreview> characters;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Array(characters);
    }
};

// The add-player request of this path: the layer's add-player message (id 1001, as the
// select message it carries) with the packed controller id first.
struct AddPlayerRequest {
    static constexpr std::uint16_t MsgId = CharacterSelectMsg::MsgId;
    std::int32_t playerControllerId = 0;
    CharacterSelectMsg select;
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int(playerControllerId);
        s.Record(select);
    }
};

// Every message of the path, for what is derived per message (tests, fuzzing).
using SingleMessages = std::tuple<LoginMsg, AddPlayerRequest, CharacterDeleteMsg, CharacterCreateMsg, ErrorMsg,
                                  CharactersAvailableMsg>;

template <class M>
void SendMessage(engine::net::NetworkConnection& to, const M& message) {
    to.Send(M::MsgId, engine::NetWrite(message));
}

// The message read from a payload; none when the bytes are not exactly one.
template <class M>
std::optional<M> ReadMessage(std::span<const std::uint8_t> payload) {
    try {
        return engine::NetRead<M>(payload);
    } catch (const engine::NetEncodingError&) {
        return std::nullopt;
    }
}

}  // namespace zarvo::single
