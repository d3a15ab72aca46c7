#pragma once
// One thing that happened on a WebSocket connection, as the io thread reports it to
// the main loop. Events of one connection arrive in the order they happened: Opened,
// then its Messages, then at most one Error and exactly one Closed.
#include <cstdint>
#include <string>
#include <vector>

namespace engine::ws {

enum class WsEventKind : std::uint8_t { Opened, Message, Closed, Error };

// Close codes that the sockets themselves use.
inline constexpr std::uint16_t kCloseNormal = 1000;
inline constexpr std::uint16_t kCloseUnsupportedData = 1003;
// Reported (never sent) when the peer's close frame carried no code.
inline constexpr std::uint16_t kCloseNoStatus = 1005;
// Reported (never sent) when a connection ended without a close handshake.
inline constexpr std::uint16_t kCloseAbnormal = 1006;

struct WsEvent {
    WsEventKind kind = WsEventKind::Message;
    // The server's connection id, or the client's attempt number.
    std::uint64_t id = 0;
    // Message: the frame's bytes.
    std::vector<std::uint8_t> data;
    // Opened: the remote address; Closed: the close reason; Error: the error text.
    std::string text;
    // Opened: the remote port.
    std::uint16_t port = 0;
    // Closed: the close code (kCloseAbnormal when the connection failed).
    std::uint16_t code = 0;
};

}  // namespace engine::ws
