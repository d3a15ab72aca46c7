/*
 * Formats a peer's account as one line of readable text, leaving the properties' layout to
 * SerializationExtensions.
 */
#include "framework/packets/PeerAccountInfoPacket.hpp"

#include "framework/wire/SerializationExtensions.hpp"

namespace zarvo {

std::string PeerAccountInfoPacket::ToString() const {
    return "[Peer account info: Peer ID: " + std::to_string(PeerId) + ", Username: " + Username +
           ", Properties: " + SerializationExtensions::ToReadableString(Properties) + "]";
}

}  // namespace zarvo
