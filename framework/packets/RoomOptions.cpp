/*
 * Encodes a room's options as a fixed run of untagged fields ending in the dictionary. A field
 * added or moved in one method must be added or moved at the same place in the other.
 * SaveRoomOptionsPacket embeds this same run after its room id, so its layout changes too.
 */
#include "framework/packets/RoomOptions.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void RoomOptions::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Name);
    writer.Write(RoomIp);
    writer.Write(RoomPort);
    writer.Write(IsPublic);
    writer.Write(MaxPlayers);
    writer.Write(Password);
    writer.Write(AccessTimeoutPeriod);
    writer.Write(AllowUsersRequestAccess);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void RoomOptions::FromBinaryReader(EndianBinaryReader& reader) {
    Name = reader.ReadString();
    RoomIp = reader.ReadString();
    RoomPort = reader.ReadInt32();
    IsPublic = reader.ReadBoolean();
    MaxPlayers = reader.ReadInt32();
    Password = reader.ReadString();
    AccessTimeoutPeriod = reader.ReadSingle();
    AllowUsersRequestAccess = reader.ReadBoolean();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
