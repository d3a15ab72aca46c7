#pragma once
// A spawned process reporting its spawn finished, with its data.
#include <cstdint>
#include <optional>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SpawnFinalizationPacket final : public SerializedPacket<SpawnFinalizationPacket> {
public:
    std::int32_t SpawnId = 0;
    std::optional<StringDictionary> FinalizationData;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnId);
        s.Dictionary(FinalizationData);
    }

    bool operator==(const SpawnFinalizationPacket&) const = default;
};

}  // namespace zarvo
