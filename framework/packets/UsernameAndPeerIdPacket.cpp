/*
 * Formats the user name and peer id as one bracketed text.
 */
#include "framework/packets/UsernameAndPeerIdPacket.hpp"

namespace zarvo {

std::string UsernameAndPeerIdPacket::ToString() const {
    return "[Username: " + Username + ", Peer ID: " + std::to_string(PeerId) + "]";
}

}  // namespace zarvo
