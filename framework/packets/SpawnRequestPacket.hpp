/*
 * Holds what a spawner is sent to start one process, and lists it in wire order.
 */
#pragma once
// The master asking a spawner to start a process.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SpawnRequestPacket final : public SerializedPacket<SpawnRequestPacket> {
public:
    std::int32_t SpawnerId = 0;
    std::int32_t SpawnId = 0;
    std::string SpawnCode;
    std::string CustomArgs;
    std::string OverrideExePath;
    std::optional<StringDictionary> Properties;

    // The sequence of calls is the wire layout: SpawnerId precedes SpawnId, and the three texts
    // follow as code, arguments and path, with the dictionary last.
    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(SpawnerId);
        s.Int32(SpawnId);
        s.Text(SpawnCode);
        s.Text(CustomArgs);
        s.Text(OverrideExePath);
        s.Dictionary(Properties);
    }

    bool operator==(const SpawnRequestPacket&) const = default;
};

}  // namespace zarvo
