#pragma once
// A spawned process reporting its spawn finished, with its data.
#include <cstdint>
#include <optional>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class SpawnFinalizationPacket final : public SerializablePacket {
public:
    std::int32_t SpawnId = 0;
    std::optional<StringDictionary> FinalizationData;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
