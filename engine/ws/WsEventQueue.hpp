#pragma once
// The hand-over of WebSocket events from an io thread to the main loop: the io thread
// pushes, the main loop drains everything queued so far in one step.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "engine/ws/WsEvent.hpp"

namespace engine::ws {

class WsEventQueue {
public:
    void Push(WsEvent event);

    // Moves every queued event into `out` (which is cleared first), oldest first.
    void Drain(std::vector<WsEvent>& out);

    // Drops every queued event.
    void Clear();

    // Blocks until an event is queued or the time-out passed; true when events wait.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::vector<WsEvent> events_;
};

}  // namespace engine::ws
