#pragma once
// A user name with the id of its peer on the master.
#include <cstdint>
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class UsernameAndPeerIdPacket final : public SerializablePacket {
public:
    std::string Username;
    std::int32_t PeerId = 0;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // "[Username: name, Peer ID: n]"
    std::string ToString() const;
};

}  // namespace zarvo
