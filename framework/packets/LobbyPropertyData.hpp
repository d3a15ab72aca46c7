#pragma once
// A lobby property control: a labelled choice among options.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyPropertyData final : public SerializedPacket<LobbyPropertyData> {
public:
    std::uint8_t Type = 0;
    std::string Label;
    std::string PropertyKey;
    // Count, then the texts. No options and an absent list are the same: count 0; reading
    // always makes a new list, and a count of 0 or less leaves it empty.
    std::vector<std::string> Options;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Byte(Type);
        s.Text(Label);
        s.Text(PropertyKey);
        s.List(Options, {.belowOneIsEmpty = true});
    }

    bool operator==(const LobbyPropertyData&) const = default;
};

}  // namespace zarvo
