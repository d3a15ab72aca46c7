#pragma once
// Two texts, e.g. a property and its value.
#include <string>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class StringPairPacket final : public SerializedPacket<StringPairPacket> {
public:
    std::string A;
    std::string B;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(A);
        s.Text(B);
    }

    bool operator==(const StringPairPacket&) const = default;
};

}  // namespace zarvo
