/*
 * Logs a numbered line on Start and repeats it from an endless coroutine.
 */
#include "engine/samples/Heartbeat.hpp"

#include <algorithm>

#include "engine/base/LogConsole.hpp"

namespace engine {

void Heartbeat::Start() { StartRoutine(Beat()); }

Routine Heartbeat::Beat() {
    for (;;) {
        ++beats_;
        LogConsole::Write(LogSeverity::Info, "[Info | Heartbeat] " + message + " " + std::to_string(beats_));
        // Read anew for each beat; an interval of 0 or less counts as 0.01 seconds.
        co_await WaitSeconds{std::max(0.01f, interval)};
    }
}

}  // namespace engine
