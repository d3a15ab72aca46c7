#pragma once
// The hand-over of WebSocket events from the io threads to the main loop: the io threads
// push (and signal MainLoopWake), the main loop drains what is queued in one step.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstddef>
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

    // Drops every queued event.
    void Clear();

    // Blocks until an event is queued or the time-out passed; true when events wait.
    bool Wait(std::chrono::milliseconds timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<WsEvent> events_;
    std::size_t head_ = 0;  // events_ before it were drained already
};

}  // namespace engine::ws
