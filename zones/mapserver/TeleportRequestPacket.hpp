#pragma once
// The map server's request to the master to move a player to another map (op code 1004):
// the account's user name and the target map scene's name, as layer texts.
#include <cstdint>
#include <string>

namespace zarvo {

struct TeleportRequestPacket {
    static constexpr std::int16_t OpCode = 1004;
    std::string Username;
    std::string MapName;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Username);
        s.Text(MapName);
    }
};

}  // namespace zarvo
