#include "framework/wire/SerializablePacket.hpp"

#include <string>

#include "framework/wire/SerializationError.hpp"

namespace zarvo {

std::vector<std::uint8_t> SerializablePacket::ToBytes() const {
    EndianBinaryWriter writer(EndianBitConverter::Big());
    ToBinaryWriter(writer);
    return writer.TakeBytes();
}

void SerializablePacket::WriteSmallArray(std::span<const float> floats, EndianBinaryWriter& writer) {
    if (floats.size() > MaxSmallArray) {
        throw SerializationError("A small array holds at most 255 floats, not " + std::to_string(floats.size()));
    }
    writer.Write(static_cast<std::uint8_t>(floats.size()));
    for (float f : floats) writer.Write(f);
}

std::vector<float> SerializablePacket::ReadSmallArray(EndianBinaryReader& reader) {
    const std::uint8_t count = reader.ReadByte();
    reader.Require(std::size_t{count} * 4);
    std::vector<float> floats;
    floats.reserve(count);
    for (std::uint8_t i = 0; i < count; ++i) floats.push_back(reader.ReadSingle());
    return floats;
}

}  // namespace zarvo
