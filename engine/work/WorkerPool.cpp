/*
 * Runs queued jobs on worker threads, or on the calling thread through RunQueued. Post appends a
 * job and wakes one worker; jobs are taken from the front, so they begin in the order they were
 * posted. The mutex covers the queue and the stop flag but is released while a job runs, so a job
 * may itself post.
 */
#include "engine/work/WorkerPool.hpp"

#include "engine/base/UsableCores.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include "engine/base/EngineLog.hpp"

namespace engine::work {

WorkerPool::WorkerPool(Deliver deliver, int threads) : deliver_(std::move(deliver)) {
    const int count = threads > 0 ? threads : DefaultThreads();
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

WorkerPool::WorkerPool(Deliver deliver, Manual) : deliver_(std::move(deliver)) {}

WorkerPool::~WorkerPool() { Stop(); }

// 8 cores give 7 workers; 1 core gives max(1, 0) = 1.
int WorkerPool::ThreadsFor(int usableCores) { return std::max(1, usableCores - 1); }

int WorkerPool::UsableCores() { return engine::UsableCores(); }

void WorkerPool::Stop() {
    // Actions already handed to deliver hold only a weak pointer to this, so they find it expired
    // and skip their callback.
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    // Joined without the lock, because a worker needs the mutex to wake from its wait and see the
    // flag.
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
}

std::size_t WorkerPool::RunQueued() {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (jobs_.empty()) return ran;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
        ++ran;
    }
}

std::size_t WorkerPool::Queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void WorkerPool::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void WorkerPool::WorkerLoop() {
    // On Linux the nice value belongs to the thread: this lowers the worker alone.
    const int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    // The increment is relative: from nice 0 the worker goes to 10. A failure is only logged, and
    // the worker still takes jobs.
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), current + kNiceIncrement) != 0)
        EngineLog::Warn("A worker thread keeps the main loop's priority: setpriority failed");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            // The condition is checked before sleeping, so a job posted while this worker was busy
            // is not missed.
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        Guarded(EngineLog::Error, "A worker job", job);  // Run's jobs catch their own errors; deliver may throw
    }
}

}  // namespace engine::work
