#include "engine/base/LogConsole.hpp"

#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {
std::mutex& ConsoleMutex() {
    static std::mutex m;
    return m;
}
LogConsole::Sink& CurrentSink() {
    static LogConsole::Sink sink;
    return sink;
}
struct Listeners {
    std::map<int, LogConsole::Listener> byToken;
    int last = 0;
};
Listeners& CurrentListeners() {
    static Listeners listeners;
    return listeners;
}
}  // namespace

void LogConsole::Write(LogSeverity severity, std::string_view line) {
    std::lock_guard lock(ConsoleMutex());
    for (auto& [token, listener] : CurrentListeners().byToken) listener(severity, line);
    if (auto& sink = CurrentSink()) {
        sink(severity, line);
        return;
    }
    std::FILE* out = severity == LogSeverity::Info ? stdout : stderr;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void LogConsole::SetSink(Sink sink) {
    std::lock_guard lock(ConsoleMutex());
    CurrentSink() = std::move(sink);
}

int LogConsole::AddListener(Listener listener) {
    std::lock_guard lock(ConsoleMutex());
    auto& all = CurrentListeners();
    all.byToken.emplace(++all.last, std::move(listener));
    return all.last;
}

void LogConsole::RemoveListener(int token) {
    std::lock_guard lock(ConsoleMutex());
    CurrentListeners().byToken.erase(token);
}

}  // namespace engine
