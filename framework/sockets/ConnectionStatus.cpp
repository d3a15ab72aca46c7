/*
 * Gives each connection status a fixed name, which the stream operator then prints.
 */
#include "framework/sockets/ConnectionStatus.hpp"

#include <ostream>

namespace zarvo {

std::string_view ToString(ConnectionStatus status) {
    switch (status) {
        case ConnectionStatus::None:
            return "None";
        case ConnectionStatus::Connecting:
            return "Connecting";
        case ConnectionStatus::Connected:
            return "Connected";
        case ConnectionStatus::Disconnected:
            return "Disconnected";
    }
    return {};
}

std::ostream& operator<<(std::ostream& out, ConnectionStatus status) {
    const std::string_view name = ToString(status);
    // An empty name marks a value outside the enumerators; the cast prints it as digits, where a
    // uint8_t would stream as a character.
    if (name.empty()) return out << static_cast<int>(status);
    return out << name;
}

}  // namespace zarvo
