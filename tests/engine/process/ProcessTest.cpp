/*
 * Starts real programs through Process::Start and checks what reaches the child, how its end is
 * reported and how its output is read. A start gives either a valid process or an error code with
 * a message, so tests check Ok before they use the process. Children leave their results in a
 * file, in captured output or in their exit status, and Wait collects that status. Most children
 * are short shell commands or a long sleep that the test ends with SIGTERM.
 */
#include "engine/process/Process.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace engine::process {
namespace {

// The process id keeps test runs at the same time apart, and the name keeps files within one run
// apart.
std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / ("zarvo-process-" + std::to_string(::getpid()) + "-" + name);
}

// Gives an empty string for a file that can't be opened, the same as for an empty one.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Process, ArgumentsReachTheChildUnchanged) {
    const auto out = TempPath("args");
    const std::string argument = "a b;c $(touch /tmp/zarvo-never) `id` 'q' \"dq\" | > 이름 *";
    // After -c and the script, sh takes the next argument as $0; that is why "sh" is passed,
    // making the tested text $1 and the output path $2. The text is full of characters a shell
    // would act on, so any extra round of shell parsing would change it.
    auto started = Process::Start("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", argument, out.string()});
    ASSERT_TRUE(started.Ok()) << started.message;
    ASSERT_TRUE(started.process.Valid());
    EXPECT_GT(started.process.Pid(), 0);
    const auto exit = started.process.Wait();
    ASSERT_TRUE(exit);
    EXPECT_TRUE(exit->Success()) << exit->Text();
    EXPECT_EQ(ReadFile(out), argument);
    std::filesystem::remove(out);
}

TEST(Process, GivenEnvironmentEntriesAreAddedOrReplaceTheInheritedOnes) {
    ::setenv("ZARVO_PROCESS_TEST_KEPT", "kept", 1);
    ::setenv("ZARVO_PROCESS_TEST_SECRET", "old", 1);
    auto started = Process::Start("/bin/sh", {"-c", "printf '%s %s %s' \"$ZARVO_PROCESS_TEST_KEPT\" "
                                                    "\"$ZARVO_PROCESS_TEST_SECRET\" \"$ZARVO_PROCESS_TEST_NEW\""},
                                  Output::Capture, {"ZARVO_PROCESS_TEST_SECRET=s3cret", "ZARVO_PROCESS_TEST_NEW=a=b"});
    ::unsetenv("ZARVO_PROCESS_TEST_KEPT");
    ::unsetenv("ZARVO_PROCESS_TEST_SECRET");
    ASSERT_TRUE(started.Ok()) << started.message;
    std::string output;
    // ReadOutput appends, so the loop gathers the text however it is split. The entry NEW=a=b
    // shows that just the first equals sign separates name from value.
    while (started.process.ReadOutput(output, std::chrono::seconds(30)) == ReadStatus::Data) {}
    EXPECT_EQ(output, "kept s3cret a=b");
    EXPECT_TRUE(started.process.Wait()->Success());
}

TEST(Process, ReportsExitCodes) {
    // 255 is the largest code an exit status can carry, as it keeps 8 bits.
    for (int code : {0, 3, 255}) {
        auto started = Process::Start("/bin/sh", {"-c", "exit " + std::to_string(code)});
        ASSERT_TRUE(started.Ok());
        const auto exit = started.process.Wait();
        ASSERT_TRUE(exit);
        EXPECT_EQ(exit->kind, ExitStatus::Kind::Exited);
        EXPECT_EQ(exit->value, code);
        EXPECT_EQ(exit->Text(), "exit " + std::to_string(code));
        EXPECT_EQ(exit->Success(), code == 0);
        // The exit stays known once collected.
        EXPECT_EQ(started.process.Wait()->value, code);
        // The system hands out a child's status once, so Process has to keep it for later calls.
        EXPECT_EQ(started.process.TryWait()->value, code);
    }
}

TEST(Process, KilledChildReportsTheSignal) {
    auto started = Process::Start("/bin/sleep", {"30"});
    ASSERT_TRUE(started.Ok());
    EXPECT_FALSE(started.process.TryWait());  // still running
    ASSERT_TRUE(started.process.Kill(SIGTERM));
    const auto exit = started.process.Wait();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->kind, ExitStatus::Kind::Signaled);
    EXPECT_EQ(exit->value, SIGTERM);
    EXPECT_EQ(exit->Text(), "signal Terminated");
    EXPECT_FALSE(started.process.Kill(SIGTERM));  // reaped: its pid is no longer ours
}

// The spawner ignores SIGPIPE and may block signals on its threads; a child must not
// inherit either, or it could never be stopped with SIGTERM.
TEST(Process, ChildGetsDefaultSignalHandlingAndAnEmptyMask) {
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGTERM, &ignore, &previous), 0);
    sigset_t block;
    sigset_t oldMask;
    sigemptyset(&block);
    sigaddset(&block, SIGTERM);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &block, &oldMask), 0);

    auto started = Process::Start("/bin/sleep", {"30"});

    // Restored before the first assertion on the child, since a failing ASSERT returns from the
    // test and would leave SIGTERM ignored and blocked for the tests after it. If the child had
    // inherited either state, the signal would not end it and sleep would finish with "exit 0".
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    sigaction(SIGTERM, &previous, nullptr);
    ASSERT_TRUE(started.Ok());
    ASSERT_TRUE(started.process.Kill(SIGTERM));
    const auto exit = started.process.Wait();
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->Text(), "signal Terminated");
}

TEST(Process, ChildDoesNotInheritOpenDescriptors) {
    const auto path = TempPath("fd");
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);  // deliberately without O_CLOEXEC
    // Numbers 0 to 2 are the standard streams, which a child has anyway, so the check needs a
    // higher one.
    ASSERT_GE(fd, 3);
    // $$ is the shell's own pid, so it looks itself up in /proc. The test command gives 1 when the
    // descriptor is absent, which is the expected result.
    auto started = Process::Start("/bin/sh", {"-c", "[ -e /proc/$$/fd/" + std::to_string(fd) + " ]"});
    ::close(fd);
    std::filesystem::remove(path);
    ASSERT_TRUE(started.Ok());
    EXPECT_EQ(started.process.Wait()->Text(), "exit 1");
}

TEST(Process, MissingOrUnrunnableProgramFailsAtStart) {
    auto missing = Process::Start("/nonexistent/zarvo-missing", {"-kelMasterPort", "5000"});
    EXPECT_FALSE(missing.Ok());
    // The failure to run the program comes back from Start as an errno value, not as an exit code
    // of a child.
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(missing.process.Valid());
    EXPECT_NE(missing.message.find("/nonexistent/zarvo-missing"), std::string::npos) << missing.message;
    EXPECT_FALSE(missing.process.Wait());
    EXPECT_FALSE(missing.process.Kill(SIGTERM));

    auto folder = Process::Start("/tmp", {});
    // The path exists but is a directory, which exec refuses with EACCES rather than ENOENT.
    EXPECT_EQ(folder.error, EACCES);
}

TEST(Process, FileExistsOnlyForFiles) {
    EXPECT_TRUE(FileExists("/bin/sh"));
    EXPECT_FALSE(FileExists("/tmp"));
    EXPECT_FALSE(FileExists("/nonexistent/zarvo-missing"));
    EXPECT_FALSE(FileExists(""));
}

TEST(Process, CapturedOutputHoldsBothStreamsUntilTheChildEnds) {
    // exec replaces the shell with sleep, so the signal hits the one process holding the output
    // open. With sleep as a child of the shell, the stream would stay open after the kill until
    // sleep ran out.
    auto started = Process::Start("/bin/sh", {"-c", "echo out; echo err >&2; exec /bin/sleep 30"}, Output::Capture);
    ASSERT_TRUE(started.Ok()) << started.message;
    Process& child = started.process;
    std::string output;
    while (output.find("err\n") == std::string::npos)
        ASSERT_EQ(child.ReadOutput(output, std::chrono::seconds(30)), ReadStatus::Data);
    EXPECT_EQ(output, "out\nerr\n");
    // A timeout of zero polls: no data from a live child is TimedOut, while Ended means that
    // nothing more can come.
    EXPECT_EQ(child.ReadOutput(output, std::chrono::milliseconds(0)), ReadStatus::TimedOut);  // quiet while it runs
    EXPECT_FALSE(child.Usage());
    ASSERT_TRUE(child.Kill(SIGTERM));
    ReadStatus status;
    while ((status = child.ReadOutput(output, std::chrono::seconds(30))) == ReadStatus::Data) {}
    EXPECT_EQ(status, ReadStatus::Ended);
    EXPECT_EQ(output, "out\nerr\n");
    ASSERT_TRUE(child.Wait());
    // Usage is empty while the child runs and available once Wait has collected it.
    EXPECT_TRUE(child.Usage());
    Process inherited = Process::Start("/bin/true", {}).process;
    std::string none;
    // Started without Output::Capture, so there is no stream to read and the call reports Ended
    // straight away.
    EXPECT_EQ(inherited.ReadOutput(none, std::chrono::milliseconds(0)), ReadStatus::Ended);
    inherited.Wait();
}

}  // namespace
}  // namespace engine::process
