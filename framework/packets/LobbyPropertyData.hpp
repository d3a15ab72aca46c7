#pragma once
// A lobby property control: a labelled choice among options.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class LobbyPropertyData final : public SerializablePacket {
public:
    std::uint8_t Type = 0;
    std::string Label;
    std::string PropertyKey;
    // Count, then the texts. No options and an absent list are the same: count 0.
    std::vector<std::string> Options;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    // Always makes a new list; a count of 0 or less leaves it empty.
    void FromBinaryReader(EndianBinaryReader& reader) override;
};

}  // namespace zarvo
