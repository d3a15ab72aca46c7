#pragma once
// The server socket's peer of one WebSocket connection. Frames sent during the hold
// after the connection was announced wait and then go out in order (SendHold); later
// frames go out at once. The delivery method is ignored: every frame travels on the
// one ordered, reliable connection. IsConnected is true from construction until the
// connection ends or Disconnect is called; frames sent after that are dropped. Made by
// ServerSocketWs; main loop only.
//
// Lines about frames it cannot read are rate-limited: the first few per interval, then
// the first line of a later interval with the count of those not written.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/LogThrottle.hpp"
#include "framework/messages/BasePeer.hpp"
#include "framework/sockets/SendHold.hpp"
#include "framework/sockets/WsService.hpp"

namespace zarvo {

class PeerWsServer final : public BasePeer {
public:
    PeerWsServer(WsService session, std::string remoteAddress, std::uint16_t remotePort, SendHold::Clock clock,
                 double holdSeconds);

    bool IsConnected() const override { return connected_; }
    // Closes the connection normally (the reason is not sent); the server socket
    // reports the end in a later step.
    void Disconnect(std::string_view reason) override;

    const WsService& Session() const { return session_; }
    // The client's address and port as the connection reported them.
    const std::string& RemoteAddress() const { return remoteAddress_; }
    std::uint16_t RemotePort() const { return remotePort_; }
    // Frames waiting for the hold to end.
    std::size_t HeldCount() const { return hold_.Count(); }

    // When something last arrived from the client, on the server's clock.
    double LastActivity() const { return lastActivity_; }

protected:
    void SendFrame(std::vector<std::uint8_t> frame, DeliveryMethod deliveryMethod) override;
    void LogMalformed(const std::string& line) override;

private:
    friend class ServerSocketWs;

    // The peer is announced: the hold starts now.
    void StartHold();
    // Sends the held frames once the hold is over; true when the hold has ended.
    bool ReleaseHoldIfDue();
    // The connection ended; true the first time.
    bool MarkEnded();
    bool Ended() const { return ended_; }
    // Something arrived from the client (its connection opening or a frame, keep-alives too).
    void NoteActivity() { lastActivity_ = clock_(); }

    WsService session_;
    std::string remoteAddress_;
    std::uint16_t remotePort_;
    SendHold::Clock clock_;
    double holdSeconds_;
    SendHold hold_;
    bool connected_ = true;
    bool ended_ = false;
    double lastActivity_ = 0;
    engine::LogThrottle malformedLog_;
};

}  // namespace zarvo
