/*
 * Carries lines from the engine's log to an overlay on the screen. OnEnable registers a listener,
 * which maps the severity and calls OnLog, and an overlay pass, which calls Draw; OnDisable
 * removes both by their stored ids. The mutex covers the queue alone, so Drain and Draw, which
 * touch the list and the scroll position unlocked, must stay on the main loop.
 */
#include "ui/overlay/GUIConsole.hpp"

#include <algorithm>

#include "engine/base/LogConsole.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/Screen.hpp"

namespace zarvo {
namespace {

// The engine's three severities never yield Assert or Exception; those types reach the list only
// through a direct OnLog call.
LogType TypeOf(engine::LogSeverity severity) {
    switch (severity) {
        case engine::LogSeverity::Error:
            return LogType::Error;
        case engine::LogSeverity::Warning:
            return LogType::Warning;
        case engine::LogSeverity::Info:
            break;
    }
    return LogType::Log;
}

engine::Color ColourOf(LogType type) {
    switch (type) {
        case LogType::Error:
        case LogType::Exception:
            return {1, 0, 0, 1};
        case LogType::Warning:
            return {1, 0.92f, 0.016f, 1};
        default:
            return engine::Color::White();
    }
}

constexpr int kFontSize = 14;
constexpr float kLineHeight = 16;

}  // namespace

void GUIConsole::OnLog(const std::string& message, LogType type) {
    if (!developmentBuild && type != LogType::Error && type != LogType::Exception) return;
    std::lock_guard lock(queueMutex_);
    queue_.push_back({message, type});
}

void GUIConsole::Drain() {
    std::vector<LogEntry> arrived;
    {
        std::lock_guard lock(queueMutex_);
        // Swapping keeps the lock short: a thread that is logging never waits while the list is
        // being filled, and the queue is left empty.
        arrived.swap(queue_);
    }
    // Leaving here keeps the scroll position as it is while no new line arrives.
    if (arrived.empty()) return;
    for (auto& entry : arrived) {
        log_.push_back(std::move(entry));
        if (log_.size() > kMaxEntries) log_.pop_front();
    }
    scroll = {scroll.x, 99999};  // the view jumps to the newest line
}

void GUIConsole::Draw(engine::RenderBackend& backend) {
    Drain();
    if (log_.empty()) return;
    const float width = static_cast<float>(engine::Screen::Width());
    const float h = static_cast<float>(height);
    const engine::RectF box{0, 0, width, h};
    backend.FillRect(box, {0, 0, 0, 0.6f});
    backend.SetClip(&box);
    // Scrolled as far as `scroll` asks, at most to the last line.
    const float content = kLineHeight * static_cast<float>(log_.size());
    // With height 25 and 10 lines the content is 160, so the offset stops at 135 and the last line
    // spans 9 to 25. The inner max matters for a single line: 16 - 25 is negative, and std::clamp
    // requires an upper bound not below the lower one.
    const float offset = std::clamp(scroll.y, 0.0f, std::max(0.0f, content - h));
    float y = -offset;
    for (const LogEntry& entry : log_) {
        // Partly visible lines are drawn too and cut by the clip; y must advance even for skipped
        // ones.
        if (y + kLineHeight > 0 && y < h) {
            engine::TextStyle style;
            style.size = kFontSize;
            style.color = ColourOf(entry.type);
            backend.DrawText(entry.message, {4, y}, style);
        }
        y += kLineHeight;
    }
    // The clip was set from the address of a local, so it is cleared before that goes out of
    // scope.
    backend.SetClip(nullptr);
}

void GUIConsole::OnEnable() {
    listener_ = engine::LogConsole::AddListener(
        [this](engine::LogSeverity severity, std::string_view line) { OnLog(std::string(line), TypeOf(severity)); });
    pass_ = engine::Graphics::AddOverlayPass(1000, [this](engine::RenderBackend& backend) { Draw(backend); });
}

void GUIConsole::OnDisable() {
    engine::LogConsole::RemoveListener(listener_);
    engine::Graphics::RemoveOverlayPass(pass_);
    listener_ = pass_ = 0;
}

}  // namespace zarvo
