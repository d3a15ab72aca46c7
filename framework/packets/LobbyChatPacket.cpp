/*
 * Writes and reads a lobby chat line as sender, message and error flag, in the same order both
 * ways.
 */
#include "framework/packets/LobbyChatPacket.hpp"

namespace zarvo {

void LobbyChatPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Sender);
    writer.Write(Message);
    writer.Write(IsError);
}

void LobbyChatPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Sender = reader.ReadString();
    Message = reader.ReadString();
    IsError = reader.ReadBoolean();
}

}  // namespace zarvo
