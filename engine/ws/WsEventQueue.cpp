#include "engine/ws/WsEventQueue.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/base/MainLoopWake.hpp"

namespace engine::ws {

void WsEventQueue::Push(WsEvent event) {
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = events_.size() == head_;
        events_.push_back(std::move(event));
        size_.store(events_.size() - head_, std::memory_order_relaxed);
    }
    // A waiter only sleeps on an empty queue, so later pushes need not wake anyone.
    if (wasEmpty) ready_.notify_all();
    MainLoopWake::Signal();
}

void WsEventQueue::Drain(std::vector<WsEvent>& out) { Drain(out, events_.max_size()); }

void WsEventQueue::Drain(std::vector<WsEvent>& out, std::size_t maxEvents) {
    out.clear();
    std::lock_guard lock(mutex_);
    const std::size_t left = events_.size() - head_;
    if (head_ == 0 && left <= maxEvents) {
        // Swapping keeps both vectors' capacity, so a steady stream allocates nothing.
        out.swap(events_);
        size_.store(0, std::memory_order_relaxed);
        return;
    }
    // A capped drain moves the oldest out and leaves the rest in place; the taken front
    // is dropped once it is half the vector, so a long backlog costs linear time.
    const auto begin = events_.begin() + static_cast<std::ptrdiff_t>(head_);
    const auto end = begin + static_cast<std::ptrdiff_t>(std::min(left, maxEvents));
    out.insert(out.end(), std::make_move_iterator(begin), std::make_move_iterator(end));
    head_ = static_cast<std::size_t>(end - events_.begin());
    if (head_ == events_.size()) {
        events_.clear();
        head_ = 0;
    } else if (head_ * 2 >= events_.size()) {
        events_.erase(events_.begin(), end);
        head_ = 0;
    }
    size_.store(events_.size() - head_, std::memory_order_relaxed);
}

std::size_t WsEventQueue::Size() const {
    std::lock_guard lock(mutex_);
    return events_.size() - head_;
}

void WsEventQueue::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    head_ = 0;
    size_.store(0, std::memory_order_relaxed);
}

bool WsEventQueue::Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return ready_.wait_for(lock, timeout, [this] { return events_.size() > head_; });
}

}  // namespace engine::ws
