#include "engine/ws/WsEventQueue.hpp"

#include <utility>

namespace engine::ws {

void WsEventQueue::Push(WsEvent event) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = events_.empty();
        events_.push_back(std::move(event));
    }
    // A waiter only sleeps on an empty queue, so later pushes need not wake anyone.
    if (wasEmpty) ready_.notify_all();
}

void WsEventQueue::Drain(std::vector<WsEvent>& out) {
    out.clear();
    std::lock_guard lock(mutex_);
    // Swapping keeps both vectors' capacity, so a steady stream allocates nothing.
    out.swap(events_);
}

void WsEventQueue::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

bool WsEventQueue::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

}  // namespace engine::ws
