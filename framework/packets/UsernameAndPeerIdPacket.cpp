#include "framework/packets/UsernameAndPeerIdPacket.hpp"

namespace zarvo {

void UsernameAndPeerIdPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Username);
    writer.Write(PeerId);
}

void UsernameAndPeerIdPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Username = reader.ReadString();
    PeerId = reader.ReadInt32();
}

std::string UsernameAndPeerIdPacket::ToString() const {
    return "[Username: " + Username + ", Peer ID: " + std::to_string(PeerId) + "]";
}

}  // namespace zarvo
