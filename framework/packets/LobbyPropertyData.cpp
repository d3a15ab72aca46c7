/*
 * Writes and reads a control as its type, two texts and a counted list of options.
 */
#include "framework/packets/LobbyPropertyData.hpp"

#include <limits>

#include "framework/wire/SerializationError.hpp"

namespace zarvo {

void LobbyPropertyData::ToBinaryWriter(EndianBinaryWriter& writer) const {
    writer.Write(Type);
    writer.Write(Label);
    writer.Write(PropertyKey);
    // Checked before the cast, which could otherwise give a negative count.
    if (Options.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw SerializationError("Too many lobby property options");
    }
    writer.Write(static_cast<std::int32_t>(Options.size()));
    for (const auto& option : Options) writer.Write(option);
}

void LobbyPropertyData::FromBinaryReader(EndianBinaryReader& reader) {
    Type = reader.ReadByte();
    Label = reader.ReadString();
    PropertyKey = reader.ReadString();
    const std::int32_t count = reader.ReadInt32();
    std::vector<std::string> options;
    // With 10 bytes left, a count of 5 may pass but 6 throws before the loop, so a false count
    // cannot cause a long read.
    if (count > 0) {
        // Every text takes at least its 2-byte length.
        if (static_cast<std::size_t>(count) > reader.Remaining() / 2) {
            throw SerializationError("Option count " + std::to_string(count) + " exceeds the " +
                                     std::to_string(reader.Remaining()) + " bytes that remain");
        }
        for (std::int32_t i = 0; i < count; ++i) options.push_back(reader.ReadString());
    }
    // Assigned only after the last text is read; if one fails, the old options remain.
    Options = std::move(options);
}

}  // namespace zarvo
