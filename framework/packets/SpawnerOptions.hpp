#pragma once
// A spawner's registration. The dictionary stands before the region on the wire.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class SpawnerOptions final : public SerializedPacket<SpawnerOptions> {
public:
    std::string MachineIp = "xxx.xxx.xxx.xxx";
    std::int32_t MaxProcesses = 0;  // 0: no limit
    std::optional<StringDictionary> Properties;
    std::string Region = "International";

    template <class Stream>
    void Serialize(Stream& s) {
        s.Text(MachineIp);
        s.Int32(MaxProcesses);
        s.Dictionary(Properties);
        s.Text(Region);
    }

    bool operator==(const SpawnerOptions&) const = default;

    // "PublicIp: ip, MaxProcesses: n, Region: r, Properties: [...]"
    std::string ToString() const;
};

}  // namespace zarvo
