#include "engine/base/LogConsole.hpp"

#include <cstdio>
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
}  // namespace

void LogConsole::Write(LogSeverity severity, std::string_view line) {
    std::lock_guard lock(ConsoleMutex());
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

}  // namespace engine
