#pragma once
#include <cstdint>
#include <iosfwd>
#include <string_view>

namespace zarvo {

// The state of a client socket's connection.
enum class ConnectionStatus : std::uint8_t {
    None = 0,
    Connecting = 1,
    Connected = 2,
    Disconnected = 3,
};

// "None", "Connecting", "Connected", "Disconnected"; the number for any other value.
std::string_view ToString(ConnectionStatus status);
std::ostream& operator<<(std::ostream& out, ConnectionStatus status);

}  // namespace zarvo
