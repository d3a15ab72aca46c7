#pragma once
// Two numbers, e.g. a spawner id and its process count.
#include <cstdint>

#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class IntPairPacket final : public SerializedPacket<IntPairPacket> {
public:
    std::int32_t A = 0;
    std::int32_t B = 0;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(A);
        s.Int32(B);
    }

    bool operator==(const IntPairPacket&) const = default;
};

}  // namespace zarvo
