#include "framework/master/host/PasswordHasher.hpp"

#include <algorithm>

#include "framework/security/PasswordHash.hpp"

namespace zarvo {

PasswordHasher::PasswordHasher(int threads) {
    const int count = threads > 0 ? threads : DefaultThreads();
    workers_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

PasswordHasher::PasswordHasher(Manual) {}

PasswordHasher::~PasswordHasher() { Stop(); }

int PasswordHasher::DefaultThreads() {
    const int hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, hardware - 1);
}

void PasswordHasher::ValidatePassword(std::string password, std::string correctHash,
                                      std::function<void(Outcome<bool>)> done) {
    Run<bool>([password = std::move(password), correctHash = std::move(correctHash)] {
        return PasswordHash::ValidatePassword(password, correctHash);
    }, std::move(done));
}

void PasswordHasher::CreateHash(std::string password, std::function<void(Outcome<std::string>)> done) {
    Run<std::string>([password = std::move(password)] { return PasswordHash::CreateHash(password); },
                     std::move(done));
}

void PasswordHasher::Stop() {
    alive_.reset();
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        if (worker.joinable()) worker.join();
}

std::size_t PasswordHasher::RunQueued() {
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

std::size_t PasswordHasher::Queued() const {
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void PasswordHasher::Post(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void PasswordHasher::WorkerLoop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();  // catches what the work throws
    }
}

}  // namespace zarvo
