#include "framework/packets/PeerAccountInfoPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void PeerAccountInfoPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(PeerId);
    writer.Write(Username);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void PeerAccountInfoPacket::FromBinaryReader(EndianBinaryReader& reader) {
    PeerId = reader.ReadInt32();
    Username = reader.ReadString();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

std::string PeerAccountInfoPacket::ToString() const {
    return "[Peer account info: Peer ID: " + std::to_string(PeerId) + ", Username: " + Username +
           ", Properties: " + SerializationExtensions::ToReadableString(Properties) + "]";
}

}  // namespace zarvo
