#pragma once
// Two texts, e.g. a property and its value.
#include <string>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class StringPairPacket final : public SerializablePacket {
public:
    std::string A;
    std::string B;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
