#include "framework/master/host/PeerSecurityExtension.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/crypto/Guid.hpp"
#include "engine/crypto/SecureRandom.hpp"

namespace zarvo {
namespace {

// Text order (the bytes as the text form shows them) <-> the standard byte layout:
// the first three fields are stored little-endian.
PeerSecurityExtension::Guid SwapFields(PeerSecurityExtension::Guid bytes) {
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

}  // namespace

const Envelope::Key& PeerSecurityExtension::EnvelopeKey() {
    if (!DerivedAesKey) {
        if (!AesKey) throw std::logic_error("the connection has no key yet");
        DerivedAesKey = Envelope::DeriveKey(*AesKey);
    }
    return *DerivedAesKey;
}

std::optional<PeerSecurityExtension::Guid> PeerSecurityExtension::NewGuid() {
    Guid textOrder{};
    if (!engine::crypto::SecureRandom::Fill(textOrder)) return std::nullopt;
    textOrder[6] = static_cast<std::uint8_t>((textOrder[6] & 0x0F) | 0x40);  // version 4
    textOrder[8] = static_cast<std::uint8_t>((textOrder[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return SwapFields(textOrder);
}

std::string PeerSecurityExtension::GuidText(const Guid& guid) { return engine::crypto::Guid::Text(SwapFields(guid)); }

}  // namespace zarvo
