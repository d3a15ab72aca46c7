#pragma once
// The master's worker pool for its slow key work: password checks and new password
// hashes (PBKDF2) and the derivation of a connection's envelope key. Outcomes come
// back on the main loop through STimer::ExecuteOnMainThread, so that a log-in never
// holds a frame for its hash. Sizing, priority, Stop and Manual pools: see WorkerPool.
#include <functional>
#include <string>

#include "engine/work/WorkerPool.hpp"

namespace zarvo {

class PasswordHasher : public engine::work::WorkerPool {
public:
    // `threads` workers; 0 or less takes DefaultThreads.
    explicit PasswordHasher(int threads = 0);
    explicit PasswordHasher(Manual);

    // PasswordHash::ValidatePassword and PasswordHash::CreateHash on a worker.
    void ValidatePassword(std::string password, std::string correctHash, std::function<void(Outcome<bool>)> done);
    void CreateHash(std::string password, std::function<void(Outcome<std::string>)> done);
};

}  // namespace zarvo
