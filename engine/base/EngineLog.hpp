#pragma once
// The engine's own log lines, written to the log console in the system's console form
// "[Level | Engine] message".
#include <string_view>

namespace engine {

class EngineLog {
public:
    static void Info(std::string_view message);
    static void Warn(std::string_view message);
    static void Error(std::string_view message);
};

}  // namespace engine
