/*
 * Forwards every call to a single link object, picked by kind when the host opens, and answers
 * with zero, false or nothing while there is none. Opening happens in two steps: Impl::Open
 * readies the link, then the link's own Listen or Connect starts it. Close keeps the link object,
 * so its last events and wire counts stay readable until an open as the other kind replaces it.
 */
#include "engine/net/Transport.hpp"

#include <utility>

#include "engine/net/TransportBackend.hpp"

namespace engine::net {

struct Transport::Impl {
    TransportSettings settings;
    std::unique_ptr<TransportBackend> link;  // the open host's, or the last one closed
    TransportKind kind = TransportKind::Datagram;

    TransportResult Open(TransportKind as) {
        // Refused before anything changes, so a running link and its kind stay as they are.
        if (link && link->IsOpen()) return {false, "the transport is open already"};
        if (settings.channels.empty()) return {false, "a transport needs at least one channel"};
        // The null test matters on the first open: kind starts as Datagram, so a first Datagram
        // open would match it and leave no link to call. Reopening as the same kind reuses the
        // closed link.
        if (!link || kind != as)
            link = as == TransportKind::WebSocket ? MakeWsTransport(settings) : MakeDatagramTransport(settings);
        kind = as;
        return {true, {}};
    }
};

Transport::Transport(TransportSettings settings) : impl_(std::make_unique<Impl>()) {
    impl_->settings = std::move(settings);
}

Transport::~Transport() { Close(); }

TransportResult Transport::Listen(std::uint16_t port, const std::string& address, TransportKind kind) {
    if (auto opened = impl_->Open(kind); !opened) return opened;
    return impl_->link->Listen(port, address);
}

TransportResult Transport::Connect(const std::string& address, std::uint16_t port, TransportKind kind) {
    if (auto opened = impl_->Open(kind); !opened) return opened;
    return impl_->link->Connect(address, port);
}

bool Transport::IsOpen() const { return impl_->link && impl_->link->IsOpen(); }

TransportKind Transport::Kind() const { return impl_->kind; }

std::uint16_t Transport::Port() const { return IsOpen() ? impl_->link->Port() : 0; }

std::size_t Transport::ConnectionCount() const { return IsOpen() ? impl_->link->ConnectionCount() : 0; }

std::size_t Transport::MaxPayloadBytes() const { return impl_->settings.maxPayloadBytes; }

bool Transport::CanSend(std::uint32_t connection, std::uint8_t channel, std::size_t bytes) const {
    // A closed or missing link gives false here, without being asked.
    return IsOpen() && impl_->link->CanSend(connection, channel, bytes);
}

bool Transport::Send(std::uint32_t connection, std::uint8_t channel, std::span<const std::uint8_t> payload) {
    return IsOpen() && impl_->link->Send(connection, channel, payload);
}

void Transport::Disconnect(std::uint32_t connection, bool now) {
    // Tests only for a link, not for an open one, so a closed link gets the call too.
    if (impl_->link) impl_->link->Disconnect(connection, now);
}

std::vector<TransportEvent> Transport::Service(std::uint32_t waitMs) {
    // A link closed by itself (a client whose connection failed) may still hand out the
    // events of its end.
    return impl_->link ? impl_->link->Service(waitMs) : std::vector<TransportEvent>{};
}

WireTraffic Transport::WireSent() const { return impl_->link ? impl_->link->WireSent() : WireTraffic{}; }

void Transport::Close() {
    if (impl_->link) impl_->link->Close();
}

}  // namespace engine::net
