#pragma once
// The master's security record of one connected peer, attached at connection and gone
// with the peer: its permission level, the connection's AES key text with the
// RSA-encrypted form it was sent in, the envelope key derived from it, and a random
// per-connection GUID.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/messages/IIncommingMessage.hpp"
#include "framework/security/Envelope.hpp"

namespace zarvo {

struct PeerSecurityExtension {
    // The 16 GUID bytes in the standard GUID byte layout: the first field as 32-bit
    // little-endian, the next two as 16-bit little-endian, then eight bytes in order.
    using Guid = std::array<std::uint8_t, 16>;

    // 0 at connection; changed only by a permission-level request.
    std::int32_t PermissionLevel = 0;
    // Set together by the first key request of the connection.
    std::optional<std::string> AesKey;
    std::optional<std::vector<std::uint8_t>> AesKeyEncrypted;
    // The envelope key of AesKey, once derived.
    std::optional<Envelope::Key> DerivedAesKey;
    // Key requests that arrived while the connection's key was being made on the host's
    // worker pool; they are answered with it, in order, once it is there.
    bool KeyExchangeUnderWay = false;
    std::vector<std::shared_ptr<IIncommingMessage>> WaitingKeyRequests;
    Guid UniqueGuid{};

    // The envelope key of AesKey, derived here when it is not yet (AesKey must be set).
    const Envelope::Key& EnvelopeKey();

    // A new random version-4 GUID from the cryptographic source; none when it failed.
    static std::optional<Guid> NewGuid();
    // The usual text form of a GUID ("0f8fad5b-d9cb-469f-a165-70867728950e").
    static std::string GuidText(const Guid& guid);
};

}  // namespace zarvo
