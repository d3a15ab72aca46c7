#pragma once
// The account behind a peer, as the master knows it.
#include <cstdint>
#include <optional>
#include <string>

#include "framework/wire/Dictionaries.hpp"
#include "framework/wire/SerializedPacket.hpp"

namespace zarvo {

class PeerAccountInfoPacket final : public SerializedPacket<PeerAccountInfoPacket> {
public:
    std::int32_t PeerId = 0;
    std::string Username;
    std::optional<StringDictionary> Properties;

    template <class Stream>
    void Serialize(Stream& s) {
        s.Int32(PeerId);
        s.Text(Username);
        s.Dictionary(Properties);
    }

    bool operator==(const PeerAccountInfoPacket&) const = default;

    // "[Peer account info: Peer ID: n, Username: name, Properties: [...]]"
    std::string ToString() const;
};

}  // namespace zarvo
