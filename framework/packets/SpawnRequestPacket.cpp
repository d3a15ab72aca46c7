/*
 * Encodes a spawn request as two ids, three texts and a dictionary, without tags. The ids share
 * one type and so do the texts, so exchanging two neighbours in one method would still decode, but
 * into the wrong fields.
 */
#include "framework/packets/SpawnRequestPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void SpawnRequestPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnerId);
    writer.Write(SpawnId);
    writer.Write(SpawnCode);
    writer.Write(CustomArgs);
    writer.Write(OverrideExePath);
    SerializationExtensions::WriteDictionary(writer, Properties);
}

void SpawnRequestPacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnerId = reader.ReadInt32();
    SpawnId = reader.ReadInt32();
    SpawnCode = reader.ReadString();
    CustomArgs = reader.ReadString();
    OverrideExePath = reader.ReadString();
    Properties = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
