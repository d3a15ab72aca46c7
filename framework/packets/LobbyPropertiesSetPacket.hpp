/*
 * Carries a lobby id and a dictionary of properties through one Serialize for both directions. A
 * default packet has no dictionary, which equality distinguishes from an empty one.
 */
#pragma once
// New values for a lobby's properties.
#include <cstdint>
#include <optional>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class LobbyPropertiesSetPacket final : public SerializedPacket<LobbyPropertiesSetPacket> {
public:
    std::int32_t LobbyId = 0;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(LobbyId);
        s.Dictionary(Properties);
    }

    bool operator==(const LobbyPropertiesSetPacket&) const = default;
};

}  // namespace zarvo
