/*
 * Moves password checks and hash creation onto worker threads and delivers each outcome to a
 * callback through STimer's main-thread queue.
 */
#include "framework/master/host/PasswordHasher.hpp"

#include <algorithm>

#include "engine/app/Application.hpp"
#include "framework/hub/KelArgNames.hpp"
#include "framework/hub/KelArgTable.hpp"
#include "framework/loop/STimer.hpp"
#include "framework/security/PasswordHash.hpp"

namespace zarvo {

PasswordHasher::PasswordHasher(int threads)
    : WorkerPool(&STimer::ExecuteOnMainThread, threads > 0 ? threads : DefaultThreads()) {}

int PasswordHasher::ThreadsFromCommandLine(int fallback) {
    const auto text = engine::Application::ArgumentValue(KelArgNames::HashThreads);
    const auto count = text ? KelArgTable::ParseCount(*text) : std::nullopt;
    // A missing, unreadable, zero or negative count gives the fallback. Large counts are capped,
    // so 5000 becomes 1024, which also keeps the cast to int in range.
    return count && *count > 0 ? static_cast<int>(std::min<long long>(*count, 1024)) : fallback;
}

PasswordHasher::PasswordHasher(Manual manual) : WorkerPool(&STimer::ExecuteOnMainThread, manual) {}

void PasswordHasher::ValidatePassword(std::string password, std::string correctHash,
                                      std::function<void(Outcome<bool>)> done) {
    // The strings are moved into the job, which runs on another thread and may outlast the
    // caller's own variables.
    Run<bool>([password = std::move(password),
               correctHash = std::move(correctHash)] { return PasswordHash::ValidatePassword(password, correctHash); },
              std::move(done));
}

void PasswordHasher::CreateHash(std::string password, std::function<void(Outcome<std::string>)> done) {
    Run<std::string>([password = std::move(password)] { return PasswordHash::CreateHash(password); }, std::move(done));
}

}  // namespace zarvo
