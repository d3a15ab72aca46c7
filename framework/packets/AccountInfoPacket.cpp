/*
 * Writes and reads an account field by field. Values are told apart by position alone, so both
 * methods must keep the same order, which is also that of Serialize.
 */
#include "framework/packets/AccountInfoPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void AccountInfoPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Username);
    writer.Write(IsAdmin);
    writer.Write(IsGuest);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void AccountInfoPacket::FromBinaryReader(EndianBinaryReader& reader) {
    Username = reader.ReadString();
    IsAdmin = reader.ReadBoolean();
    IsGuest = reader.ReadBoolean();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
