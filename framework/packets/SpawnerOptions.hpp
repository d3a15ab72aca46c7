#pragma once
// A spawner's registration. The dictionary stands before the region on the wire.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class SpawnerOptions final : public SerializablePacket {
public:
    std::string MachineIp = "xxx.xxx.xxx.xxx";
    std::int32_t MaxProcesses = 0;  // 0: no limit
    std::optional<StringDictionary> Properties;
    std::string Region = "International";

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // "PublicIp: ip, MaxProcesses: n, Region: r, Properties: [...]"
    std::string ToString() const;
};

}  // namespace zarvo
