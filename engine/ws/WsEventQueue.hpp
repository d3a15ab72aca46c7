#pragma once
// The hand-over of WebSocket events from the io threads to the main loop: the io threads
// push (and signal MainLoopWake), the main loop drains what is queued in one step.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "engine/ws/WsEvent.hpp"

namespace engine::ws {

class WsEventQueue {
public:
    void Push(WsEvent event);

    // Moves every queued event into `out` (which is cleared first), oldest first.
    void Drain(std::vector<WsEvent>& out);
    // As Drain, taking at most `maxEvents` of the oldest.
    void Drain(std::vector<WsEvent>& out, std::size_t maxEvents);
    std::size_t Size() const;
    // Size without the lock: a recent value, for a cheap check on a hot path.
    std::size_t ApproximateSize() const { return size_.load(std::memory_order_relaxed); }

    // Drops every queued event.
    void Clear();

    // Blocks until an event is queued or the time-out passed; true when events wait.
    bool Wait(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<WsEvent> events_;
    std::size_t head_ = 0;  // events_ before it were drained already
    std::atomic<std::size_t> size_{0};
};

}  // namespace engine::ws
