#pragma once
// The account behind a peer, as the master knows it.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializablePacket.hpp"

namespace zarvo {

class PeerAccountInfoPacket final : public SerializablePacket {
public:
    std::int32_t PeerId = 0;
    std::string Username;
    std::optional<StringDictionary> Properties;

    void ToBinaryWriter(EndianBinaryWriter& writer) const override;
    void FromBinaryReader(EndianBinaryReader& reader) override;

    // "[Peer account info: Peer ID: n, Username: name, Properties: [...]]"
    std::string ToString() const;
};

}  // namespace zarvo
