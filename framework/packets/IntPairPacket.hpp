#pragma once
// Two numbers, e.g. a spawner id and its process count.
#include <cstdint>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class IntPairPacket final : public SerializablePacket {
public:
    std::int32_t A = 0;
    std::int32_t B = 0;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
