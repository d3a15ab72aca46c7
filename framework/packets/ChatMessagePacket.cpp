/*
 * Writes and reads a chat message as one type byte and three texts. Receiver precedes Sender, and
 * swapping them on one side would exchange the two names.
 */
#include "framework/packets/ChatMessagePacket.hpp"

namespace zarvo {

void ChatMessagePacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Type);
    writer.Write(Receiver);
    writer.Write(Sender);
    writer.Write(Message);
}

void ChatMessagePacket::FromBinaryReader(EndianBinaryReader& reader) {
    Type = reader.ReadByte();
    Receiver = reader.ReadString();
    Sender = reader.ReadString();
    Message = reader.ReadString();
}

}  // namespace zarvo
