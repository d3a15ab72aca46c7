#pragma once
// The game's messages between clients, the master and map servers. They are the
// multiplayer layer's messages (framework/messages/NetMessage.hpp): one Serialize per
// message reads and writes it, texts as a 16-bit little-endian byte count and UTF-8, arrays
// as a 16-bit little-endian element count and the elements. In a master frame the body is
// exactly the message's bytes; reading refuses bytes that end early or are left over.
#include <cstdint>
#include <string>
#include <vector>

namespace zarvo {

// 1005: a new character of a player class.
struct CharacterCreatePacket {
    std::string ClassName;  // the name of a player class template
    std::string CharacterName;

    template <class S>
    void Serialize(S& s) {
        s.Text(ClassName);
        s.Text(CharacterName);
    }
};

// 1006: soft-deletes one of the account's characters. Email is sent empty and ignored.
struct CharacterDeletePacket {
    std::string Email;
    std::string Name;

    template <class S>
    void Serialize(S& s) {
        s.Text(Email);
        s.Text(Name);
    }
};

// One entry of the character list.
struct CharacterInfoForSelection {
    std::string Name;
    std::string Class;  // the class template's name

    template <class S>
    void Serialize(S& s) {
        s.Text(Name);
        s.Text(Class);
    }
};

// The answer of 1007: the account's selected character (or empty) and its characters.
struct CharactersRespondPacket {
    std::string SelectedCharacterId;
    std::vector<CharacterInfoForSelection> Characters;

    template <class S>
    void Serialize(S& s) {
        s.Text(SelectedCharacterId);
        s.Array(Characters);
    }
};

// 1004: a map server asks for an access to another map for one of its players.
struct TeleportRequestPacket {
    std::string Username;  // the account's user name
    std::string MapName;   // the target map scene

    template <class S>
    void Serialize(S& s) {
        s.Text(Username);
        s.Text(MapName);
    }
};

// The extra message of the client's add-player request to a map server (not framed).
// The map server takes the account from the room's confirmed player, not from here.
struct CharacterSelectMsg {
    static constexpr std::int16_t MsgId = 1001;
    std::string username;

    template <class S>
    void Serialize(S& s) {
        s.Text(username);
    }
};

}  // namespace zarvo
