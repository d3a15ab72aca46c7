#pragma once
// Opens a web address with the system's browser (SDL_OpenURL, which starts the desktop's
// opener with the address as one argument, no shell). Only http:// and https://
// addresses are opened; others are refused with a log line. Tests replace the opener.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Browser {
public:
    // False when the address is refused or could not be handed to the system.
    static bool Open(std::string_view url);
    // Replaces the system's opener (none restores it). For tests.
    static void SetOpener(std::function<bool(const std::string&)> opener);
};

}  // namespace engine
