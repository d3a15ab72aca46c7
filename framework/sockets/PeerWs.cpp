/*
 * Carries the frames of one connection attempt over a WebSocket client that may since have moved
 * on to another attempt. A frame goes from SendFrame into the hold or straight to Transmit. The
 * owning socket drives the rest: MarkOpened starts the hold's time, ReleaseHoldIfDue empties it
 * and MarkEnded shuts the peer for good.
 */
#include "framework/sockets/PeerWs.hpp"

#include <utility>

#include "engine/ws/WsClient.hpp"

namespace zarvo {

PeerWs::PeerWs(std::weak_ptr<engine::ws::WsClient> socket, std::uint64_t attempt, SendHold::Clock clock,
               double holdSeconds)
    : socket_(std::move(socket)),
      attempt_(attempt),
      clock_(clock ? std::move(clock) : SendHold::Clock(&SendHold::RealTime)),
      holdSeconds_(holdSeconds) {}

bool PeerWs::IsConnected() const {
    if (!opened_ || ended_) return false;
    const auto socket = socket_.lock();
    return socket && socket->Attempt() == attempt_ && socket->Status() == engine::ws::WsClientStatus::Open;
}

void PeerWs::Disconnect(std::string_view /*reason*/) {
    if (ended_) return;
    if (const auto socket = socket_.lock(); socket && socket->Attempt() == attempt_) socket->Close();
}

void PeerWs::SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod /*deliveryMethod*/) {
    if (ended_) return;
    if (hold_.Holding()) {
        // Before MarkOpened the hold has no end, so Due is false and frames queue however long
        // connecting takes.
        if (!hold_.Due(clock_())) {
            hold_.Add(std::move(frame));
            return;
        }
        // The hold is over but ReleaseHoldIfDue has not run yet; the older frames must leave first
        // to keep the order.
        for (auto& held : hold_.Release()) Transmit(std::move(held));
    }
    Transmit(std::move(frame));
}

void PeerWs::Transmit(std::vector<std::uint8_t> frame) {
    // A frame for a closed connection is refused by the transport and dropped.
    if (const auto socket = socket_.lock(); socket && socket->Attempt() == attempt_) socket->Send(std::move(frame));
}

void PeerWs::MarkOpened() {
    if (opened_ || ended_) return;
    opened_ = true;
    hold_.Start(clock_(), holdSeconds_);
}

bool PeerWs::MarkEnded() {
    if (ended_) return false;
    ended_ = true;
    // The returned frames are discarded.
    hold_.Release();
    return opened_;
}

void PeerWs::ReleaseHoldIfDue() {
    if (ended_ || !hold_.Due(clock_())) return;
    for (auto& held : hold_.Release()) Transmit(std::move(held));
}

}  // namespace zarvo
