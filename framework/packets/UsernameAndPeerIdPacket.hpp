#pragma once
// A user name with the id of its peer on the master.
#include <cstdint>
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class UsernameAndPeerIdPacket final : public SerializedPacket<UsernameAndPeerIdPacket> {
public:
    std::string Username;
    std::int32_t PeerId = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Username);
        s.Int32(PeerId);
    }

    bool operator==(const UsernameAndPeerIdPacket&) const = default;

    // "[Username: name, Peer ID: n]"
    std::string ToString() const;
};

}  // namespace zarvo
