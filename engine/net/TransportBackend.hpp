#pragma once
// Internal to engine/net: what Transport asks of the link under it, one object per open
// host (DatagramTransport over ENet, WsTransport over engine/ws). Transport makes one at
// Listen or Connect and forwards to it; the members mean what Transport's do, and belong
// to the thread that opened it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/net/Transport.hpp"

namespace engine::net {

class TransportBackend {
public:
    virtual ~TransportBackend() = default;
    virtual TransportResult Listen(std::uint16_t port, const std::string& address) = 0;
    virtual TransportResult Connect(const std::string& address, std::uint16_t port) = 0;
    virtual bool IsOpen() const = 0;
    virtual std::uint16_t Port() const = 0;
    virtual std::size_t ConnectionCount() const = 0;
    virtual bool CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const = 0;
    virtual bool Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) = 0;
    virtual void Disconnect(std::uint32_t connection, bool now) = 0;
    virtual std::vector<TransportEvent> Service(std::uint32_t waitMs) = 0;
    virtual void Close() = 0;
    // What the host put on the wire since it was made (see Transport::WireSent).
    virtual WireTraffic WireSent() const { return {}; }
};

std::unique_ptr<TransportBackend> MakeDatagramTransport(const TransportSettings& settings);
std::unique_ptr<TransportBackend> MakeWsTransport(const TransportSettings& settings);

}  // namespace engine::net
