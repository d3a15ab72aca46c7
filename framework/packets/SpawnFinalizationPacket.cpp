/*
 * Writes the spawn id, then the optional dictionary, whose encoding is left to
 * SerializationExtensions; reading takes the two in the same order.
 */
#include "framework/packets/SpawnFinalizationPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void SpawnFinalizationPacket::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(SpawnId);
    SerializationExtensions::WriteDictionary(writer, FinalizationData);
}

void SpawnFinalizationPacket::FromBinaryReader(EndianBinaryReader& reader) {
    SpawnId = reader.ReadInt32();
    FinalizationData = SerializationExtensions::ReadDictionary(reader);
}

}  // namespace zarvo
