#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

#include "tests/system/SpawningMaster.hpp"

namespace systemtest {
namespace {

// True when the lock can be taken now without waiting (and then lets it go at once).
bool FreeNow() {
    const int fd = ::open(SpawnPortsLock::Path().c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

TEST(SpawnPortsLockTest, LivesInTheBuildFolderAndDiesWithItsHolder) {
    EXPECT_EQ(SpawnPortsLock::Path().parent_path(), std::filesystem::path(ZARVO_BINARY).parent_path());

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        SpawnPortsLock lock;
        const char held = lock.Held() ? 'y' : 'n';
        (void)!::write(ready[1], &held, 1);
        for (;;) ::pause();  // until killed, the lock still held
    }
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(FreeNow());

    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_TRUE(FreeNow());
}

}  // namespace
}  // namespace systemtest
