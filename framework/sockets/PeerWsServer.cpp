/*
 * Queues or sends the frames of one accepted WebSocket connection, and keeps apart two facts about
 * its end: connected_ stops traffic, while ended_ records that the end was reported. The server
 * socket calls StartHold once, then ReleaseHoldIfDue until it returns true, and MarkEnded when the
 * connection is over.
 */
#include "framework/sockets/PeerWsServer.hpp"

#include <string>
#include <utility>

#include "framework/logging/Logs.hpp"

namespace zarvo {

PeerWsServer::PeerWsServer(WsService session, std::string remoteAddress, std::uint16_t remotePort,
                           SendHold::Clock clock, double holdSeconds)
    : session_(std::move(session)),
      remoteAddress_(std::move(remoteAddress)),
      remotePort_(remotePort),
      clock_(clock ? std::move(clock) : SendHold::Clock(&SendHold::RealTime)),
      holdSeconds_(holdSeconds) {
    // Counts the opening as activity, since a time left at 0 could look idle at the first check.
    // It reads clock_, which the initializer list has set by now.
    NoteActivity();
}

void PeerWsServer::Disconnect(std::string_view /*reason*/) {
    if (!connected_) return;
    // ended_ stays false, so the later MarkEnded still returns true and the end is reported.
    connected_ = false;
    hold_.Release();
    session_.Disconnect();
}

void PeerWsServer::SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod /*deliveryMethod*/) {
    if (!connected_) return;
    if (hold_.Holding()) {
        if (!hold_.Due(clock_())) {
            hold_.Add(std::move(frame));
            return;
        }
        for (auto& held : hold_.Release()) session_.SendData(std::move(held));
    }
    session_.SendData(std::move(frame));
}

void PeerWsServer::LogMalformed(const std::string& line) {
    std::uint64_t heldBack = 0;
    // With 12 lines held back before this one, the text ends in "(12 more not logged)".
    if (!malformedLog_.Allow(clock_(), heldBack)) return;
    Logs::Error("WebSocket connection " + std::to_string(session_.Id()) + " from " + remoteAddress_ + ": " + line +
                (heldBack ? " (" + std::to_string(heldBack) + " more not logged)" : std::string()));
}

void PeerWsServer::StartHold() { hold_.Start(clock_(), holdSeconds_); }

bool PeerWsServer::ReleaseHoldIfDue() {
    if (!hold_.Holding()) return true;
    if (!connected_) {
        hold_.Release();
        return true;
    }
    if (!hold_.Due(clock_())) return false;
    for (auto& held : hold_.Release()) session_.SendData(std::move(held));
    return true;
}

bool PeerWsServer::MarkEnded() {
    connected_ = false;
    if (ended_) return false;
    ended_ = true;
    hold_.Release();
    return true;
}

}  // namespace zarvo
