#pragma once
// The on-screen log console: a strip `height` pixels high across the top of the screen
// listing the log's lines, the newest in view. It keeps the last kMaxEntries lines (the
// oldest dropped first): every line in a development build, else only errors and
// exceptions. Lines written on other threads wait in a locked queue that the main loop
// moves into the list before drawing; the list itself belongs to the main loop. Errors
// and exceptions draw red, warnings yellow, the rest white. Nothing is drawn while the
// list is empty.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class RenderBackend;
}

namespace zarvo {

enum class LogType : std::int32_t { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogEntry {
    std::string message;
    LogType type = LogType::Log;
};

class GUIConsole : public engine::Component {
public:
    static constexpr std::size_t kMaxEntries = 200;

    std::int32_t height = 25;
    bool developmentBuild = kDevelopmentBuild;
    engine::Vector2 scroll;

    // The list, oldest first (main loop).
    const std::deque<LogEntry>& log() const { return log_; }
    // Takes one log line; any thread.
    void OnLog(const std::string& message, LogType type);
    // Moves the waiting lines into the list (main loop; also done after each frame's updates).
    void Drain();
    void Draw(engine::RenderBackend& backend);

#ifdef NDEBUG
    static constexpr bool kDevelopmentBuild = false;
#else
    static constexpr bool kDevelopmentBuild = true;
#endif

protected:
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override { Drain(); }

private:
    std::deque<LogEntry> log_;
    std::mutex queueMutex_;
    std::vector<LogEntry> queue_;
    int listener_ = 0;
    int pass_ = 0;
};

}  // namespace zarvo
