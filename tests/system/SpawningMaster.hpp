#pragma once
// What the tests that run a master with its own spawner share: the machine-wide lock on
// the spawner's port range, a temporary folder, the master's start on a free port, and a
// look into its database file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/Connection.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterProcess.hpp"

namespace systemtest {

// Spawners hand out game ports from the first of their range up, probing each when it is
// handed out: two masters spawning at once (ctest runs test programs in parallel) could
// both take one port before either child binds it. Held for its life, the lock lets one at a time spawn.
// The lock file lives in the build folder, so that two checkouts on one machine do not
// wait on each other; the kernel releases the lock when its holder dies, and no child
// inherits its descriptor.
class SpawnPortsLock {
public:
    SpawnPortsLock() : fd_(::open(Path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SpawnPortsLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    SpawnPortsLock(const SpawnPortsLock&) = delete;
    SpawnPortsLock& operator=(const SpawnPortsLock&) = delete;
    bool Held() const { return fd_ >= 0; }

    // Beside the executable under test, in the build folder.
    static std::filesystem::path Path() {
        return std::filesystem::path(ZARVO_BINARY).parent_path() / "zarvo-spawn-ports.lock";
    }

private:
    int fd_;
};

// The game ports this build folder's spawners hand out: a block of 50 chosen by the
// folder, so that the system tests of two checkouts on one machine do not reach for the
// same ports (their locks are apart). The blocks lie below the ephemeral ports.
inline std::vector<std::string> SpawnPortArguments() {
    const std::size_t block = std::hash<std::string>{}(SpawnPortsLock::Path().parent_path().string()) % 240;
    const int first = 20000 + static_cast<int>(block) * 50;
    return {"-kelSpawnPortsFrom", std::to_string(first), "-kelSpawnPortsTo", std::to_string(first + 49)};
}

// A new folder under the temporary directory; empty when it cannot be made.
inline std::filesystem::path MakeTempFolder(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return ::mkdtemp(pattern.data()) != nullptr ? std::filesystem::path(pattern) : std::filesystem::path();
}

// The master with its own spawner, on a free port (`port` is set): started again on
// another port when the one it got was taken meanwhile. It has registered its spawner
// unless it failed to start.
inline std::unique_ptr<testsupport::ChildProcess> StartMasterWithSpawner(int& port,
                                                                         const std::vector<std::string>& extra = {}) {
    std::unique_ptr<testsupport::ChildProcess> master;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = FreePort();
        std::vector<std::string> args{ZARVO_BINARY,       "-batchmode",     "-kelStartMaster",
                                      "-kelStartSpawner", "-kelMasterPort", std::to_string(port)};
        const auto ports = SpawnPortArguments();
        args.insert(args.end(), ports.begin(), ports.end());
        args.insert(args.end(), extra.begin(), extra.end());
        master = std::make_unique<testsupport::ChildProcess>(args);
        if (master->WaitForOutput("Spawner successfully created")) break;
        if (master->Output().find("Address already in use") == std::string::npos) break;
    }
    return master;
}

// The first column of the first row of `sql` on the database file, as text; "(none)"
// without a row or with a null value.
inline std::string QueryOne(const std::filesystem::path& file, const std::string& sql) {
    auto db = engine::sql::Connection::Open(file);
    EXPECT_TRUE(db);
    if (!db) return "(none)";
    auto statement = db->Prepare(sql);
    EXPECT_TRUE(statement) << statement.Error().Message();
    if (!statement) return "(none)";
    auto row = statement->Step();
    return row && *row ? statement->GetText(0) : "(none)";
}

}  // namespace systemtest
