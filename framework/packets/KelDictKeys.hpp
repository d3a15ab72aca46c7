/*
 * Gives the dictionary keys fixed names in code, so that those who store a property and those who
 * look it up use the same text. Changing a literal breaks lookups by peers that still use the old
 * one.
 */
#pragma once
// The shared "kel." property keys of rooms, lobbies and spawn requests.

namespace zarvo {

struct KelDictKeys {
    static constexpr char MaxPlayers[] = "kel.maxPlayers";
    static constexpr char RoomName[] = "kel.roomName";
    static constexpr char MapName[] = "kel.mapName";
    static constexpr char SceneName[] = "kel.sceneName";
    static constexpr char RoomId[] = "kel.roomId";
    // The text differs from the constant's name, so use the constant.
    static constexpr char RoomPassword[] = "kel.roomPsw";
    static constexpr char ExecutablePath[] = "kel.exePath";
    static constexpr char LobbyFactoryId[] = "kel.lobbyFactory";
    static constexpr char LobbyName[] = "kel.lobbyName";
    static constexpr char LobbyTeam[] = "kel.lobbyTeam";
    static constexpr char IsPublic[] = "kel.isPrivate";
    static constexpr char Region[] = "kel.region";
};

}  // namespace zarvo
