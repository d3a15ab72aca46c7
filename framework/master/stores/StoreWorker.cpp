/*
 * One thread takes tasks from a queue in order, runs each without holding the lock and passes the
 * action it returns to the hand-over function. The mutex guards the queue and both flags; one
 * condition wakes the thread, the other wakes those waiting for it to fall idle.
 */
#include "framework/master/stores/StoreWorker.hpp"

namespace zarvo {

// The thread is the last member declared, so all that Loop uses is built before it starts.
StoreWorker::StoreWorker(HandOver handOver, Hooks hooks)
    : handOver_(std::move(handOver)), hooks_(std::move(hooks)), thread_([this] { Loop(); }) {}

StoreWorker::~StoreWorker() { Stop(); }

StoreError StoreWorker::Stopped() {
    return StoreError(StoreError::ErrorKind::Other, "the database worker has stopped");
}

bool StoreWorker::Post(Task task) {
    {
        std::lock_guard lock(mutex_);
        // Checked under the lock that guards the push, so a task is either refused or seen by Loop
        // before it exits.
        if (stopping_) return false;
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
    return true;
}

void StoreWorker::WaitIdle() {
    std::unique_lock lock(mutex_);
    // A task being run has already left the queue, hence the second condition.
    idle_.wait(lock, [this] { return tasks_.empty() && !running_; });
}

void StoreWorker::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool StoreWorker::IsStopped() const {
    std::lock_guard lock(mutex_);
    return stopping_;
}

void StoreWorker::Loop() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) break;  // stopping, and everything submitted has run
            task = std::move(tasks_.front());
            tasks_.pop_front();
            running_ = true;
        }
        try {
            // Handed over before running_ is cleared, so WaitIdle cannot return ahead of it.
            if (std::function<void()> result = task()) handOver_(std::move(result));
        } catch (const std::exception& error) {
            if (hooks_.logError) hooks_.logError(std::string("database work failed: ") + error.what());
        }
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        idle_.notify_all();
    }
    if (hooks_.threadExit) hooks_.threadExit();
}

}  // namespace zarvo
