#pragma once
// The peer of one client-socket connection attempt over WebSocket. Frames sent before
// the connection opens, and during the hold after it opened, wait and then go out in
// order (SendHold); later frames go out at once. The delivery method is ignored: every
// frame travels on the one ordered, reliable connection. Once the attempt has ended
// (closed by either side, failed, or replaced by a new attempt) IsConnected is false
// and frames are dropped. Made by ClientSocketWs; main loop only.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/messages/BasePeer.hpp"
#include "framework/sockets/SendHold.hpp"

namespace engine::ws {
class WsClient;
}

namespace zarvo {

class PeerWs final : public BasePeer {
public:
    // A peer for `attempt` of `socket`, holding frames until the hold after opening ends.
    PeerWs(std::weak_ptr<engine::ws::WsClient> socket, std::uint64_t attempt, SendHold::Clock clock,
           double holdSeconds);

    // True from the opening of its attempt until the attempt ends.
    bool IsConnected() const override;
    // Closes its attempt normally (the reason is not sent); the socket reports the end.
    void Disconnect(std::string_view reason) override;

    std::uint64_t Attempt() const { return attempt_; }
    // Its attempt has ended; a new attempt has a new peer.
    bool Ended() const { return ended_; }
    // Frames waiting for the hold to end.
    std::size_t HeldCount() const { return hold_.Count(); }

protected:
    void SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) override;

private:
    friend class ClientSocketWs;

    // The attempt opened: start the hold.
    void MarkOpened();
    // The attempt ended; true the first time for an attempt that had opened.
    bool MarkEnded();
    // Sends the held frames once the hold is over.
    void ReleaseHoldIfDue();

    void Transmit(std::vector<std::uint8_t> frame);

    std::weak_ptr<engine::ws::WsClient> socket_;
    std::uint64_t attempt_;
    SendHold::Clock clock_;
    double holdSeconds_;
    SendHold hold_;
    bool opened_ = false;
    bool ended_ = false;
};

}  // namespace zarvo
