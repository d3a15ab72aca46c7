/*
 * Pairs a region with optional settings for the new process. Serialize puts Region first, and
 * equality treats absent Options as different from an empty dictionary.
 */
#pragma once
// A client's request for a new game-server process.
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class ClientsSpawnRequestPacket final : public SerializedPacket<ClientsSpawnRequestPacket> {
public:
    std::string Region;
    std::optional<StringDictionary> Options;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(Region);
        s.Dictionary(Options);
    }

    bool operator==(const ClientsSpawnRequestPacket&) const = default;
};

}  // namespace zarvo
