#pragma once
// The master's worker pool for its slow key work: password checks and new password
// hashes (PBKDF2) and the derivation of a connection's envelope key. Outcomes come
// back on the main loop through STimer::ExecuteOnMainThread, so that a log-in never
// holds a frame for its hash. Priority, Stop and Manual pools: see WorkerPool.
//
// Sizing: by default one worker per core the process may run on, not one fewer as other
// pools have it: the key work is what bounds the master's log-ins, and the workers' lower
// priority already leaves the main loop and the socket threads the cores they need, so a
// saturated pool takes every core they leave idle. -kelHashThreads N sets the count.
#include <functional>
#include <string>

#include "engine/work/WorkerPool.hpp"

namespace zarvo {

class PasswordHasher : public engine::work::WorkerPool {
public:
    // `threads` workers; 0 or less takes DefaultThreads.
    explicit PasswordHasher(int threads = 0);
    // The cores this process may run on, at least 1.
    static int DefaultThreads() { return UsableCores(); }
    // The -kelHashThreads value when it is a count above 0, else `fallback`.
    static int ThreadsFromCommandLine(int fallback);
    explicit PasswordHasher(Manual);

    // PasswordHash::ValidatePassword and PasswordHash::CreateHash on a worker.
    void ValidatePassword(std::string password, std::string correctHash, std::function<void(Outcome<bool>)> done);
    void CreateHash(std::string password, std::function<void(Outcome<std::string>)> done);
};

}  // namespace zarvo
