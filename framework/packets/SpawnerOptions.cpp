#include "framework/packets/SpawnerOptions.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

void SpawnerOptions::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(MachineIp);
    writer.Write(MaxProcesses);
    SerializationExtensions::WriteDictionary(writer, Properties);
    writer.Write(Region);
}

void SpawnerOptions::FromBinaryReader(EndianBinaryReader& reader) {
    MachineIp = reader.ReadString();
    MaxProcesses = reader.ReadInt32();
    Properties = SerializationExtensions::ReadDictionary(reader);
    Region = reader.ReadString();
}

std::string SpawnerOptions::ToString() const {
    return "PublicIp: " + MachineIp + ", MaxProcesses: " + std::to_string(MaxProcesses) + ", Region: " + Region +
           ", Properties: " + SerializationExtensions::ToReadableString(Properties);
}

}  // namespace zarvo
