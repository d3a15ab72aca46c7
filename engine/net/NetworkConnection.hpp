#pragma once
// One connection of the multiplayer layer as either end sees it: a remote peer over the
// datagram transport, or the in-process link between a host's server and its own client.
// Sending hands one message to the link on a channel, which frames it (MessageFrame)
// where it gathers what it sends, so that a message costs no allocation of its own; the
// link refuses what cannot be sent. Main loop only.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace engine::net {

class NetworkConnection {
public:
    // Frames one message (its payload at most MessageFrame::MaxPayloadBytes) and hands it
    // to the link on a channel; false when it cannot be sent.
    using SendFrame =
        std::function<bool(std::uint8_t channel, std::uint16_t type, std::span<const std::uint8_t> payload)>;
    using Close = std::function<void()>;

    NetworkConnection(std::uint32_t id, std::string address, bool local, SendFrame send, Close close)
        : id_(id), address_(std::move(address)), local_(local), send_(std::move(send)), close_(std::move(close)) {}

    // Unique per server (the client's connection to its server has the id the transport gave it).
    std::uint32_t Id() const { return id_; }
    const std::string& Address() const { return address_; }
    // The link between a host's server and its own client, inside one process.
    bool IsLocal() const { return local_; }
    // Ready: the client has loaded its scene and takes spawns and state (set by the layer).
    bool IsReady() const { return ready_; }
    void SetReady(bool ready) { ready_ = ready; }
    bool IsOpen() const { return open_; }
    // Admitted: its owner let it in (a room confirmed its player). Until then it counts
    // against the server's limits of connections waiting for admission.
    bool IsAdmitted() const { return admitted_; }
    void SetAdmitted() { admitted_ = true; }

    // Frames and sends one message; false for a payload above the frame's limit, a closed
    // connection or a link that refuses it.
    bool Send(std::uint16_t type, std::span<const std::uint8_t> payload, std::uint8_t channel = 0);
    // Ends the connection after what was sent so far: nothing more is sent or handled on
    // it, and the owner's Disconnected follows.
    void Disconnect();

    // The owner marks the connection gone when its end was reported.
    void MarkClosed() { open_ = false; }

private:
    std::uint32_t id_;
    std::string address_;
    bool local_;
    bool ready_ = false;
    bool admitted_ = false;
    bool open_ = true;
    SendFrame send_;
    Close close_;
};

}  // namespace engine::net
