#pragma once
// The hub's control of logging. Making it initialises logging with the console
// appender and the global level All, replaying the entries pooled until then.
#include "framework/logging/LogLevel.hpp"

namespace zarvo {

class KelLogController {
public:
    KelLogController();

    // Entries at or above the level pass every logger (Off turns this off again).
    void ForceLogging(LogLevel level);
    LogLevel GlobalLogLevel() const;
    void SetGlobalLogLevel(LogLevel level);
};

}  // namespace zarvo
