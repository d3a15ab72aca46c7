/*
 * Drives the process-wide log through a real file and reads it back to check line format, file
 * mode, whole lines under concurrent writers and reopening after a rename. The fixture opens a
 * fresh file before each test and closes it before deleting the folder. Reads happen while the log
 * is still open, so they rely on each written line having reached the file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/LogConsole.hpp"

namespace engine {
namespace {

// The log file's lines, in order.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        folder_ = std::filesystem::temp_directory_path() / ("zarvo-log-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "zarvo.log";
        std::string error;
        ASSERT_TRUE(LogConsole::OpenFile(file_, &error)) << error;
    }
    void TearDown() override {
        LogConsole::CloseFile();
        // The name is shared state that outlives a test; the threaded test expects "zarvo" in its
        // lines.
        LogConsole::SetProcessName("zarvo");
        std::filesystem::remove_all(folder_);
    }
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

TEST_F(LogConsoleTest, EachLineCarriesItsUtcTimeAndTheProcess) {
    LogConsole::SetProcessName("map:Field");
    LogConsole::Write(LogSeverity::Info, "[Info | Logs] one");
    // The percent sign must come out literally, which would fail if the name were used as a printf
    // format.
    LogConsole::SetProcessName("100%master");
    LogConsole::Write(LogSeverity::Error, "[Error | Database] two");
    const auto lines = ReadLines(file_);
    ASSERT_EQ(lines.size(), 2u);
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z )";
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(time + R"(map:Field \[Info \| Logs\] one)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(time + R"(100%master \[Error \| Database\] two)")))
        << lines[1];
    // Exactly mode 0600: the owner reads and writes, nobody else has access.
    EXPECT_EQ(std::filesystem::status(file_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(LogConsoleTest, LinesOfManyThreadsStayWhole) {
    // Lines longer than a stdio buffer, from several threads at once.
    constexpr int kThreads = 4, kLines = 50;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([t] {
            // Each thread repeats its own letter, 'a' to 'd', so a line mixed from two writers
            // shows.
            const std::string body(10000, static_cast<char>('a' + t));
            for (int i = 0; i < kLines; ++i) LogConsole::Write(LogSeverity::Warning, "[Warn | T] " + body);
        });
    }
    for (auto& writer : writers) writer.join();
    const auto lines = ReadLines(file_);
    // 4 threads times 50 lines gives 200; a lost or split line changes the count.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kLines));
    for (const auto& line : lines) {
        const auto body = line.find("] ");
        ASSERT_NE(body, std::string::npos) << line.substr(0, 80);
        // The slice runs from the first space, which ends the timestamp, up to the closing
        // bracket.
        EXPECT_EQ(line.substr(line.find(' '), body - line.find(' ')), " zarvo [Warn | T") << line.substr(0, 80);
        // The last character names the writer, and the body must be 10000 of that letter.
        EXPECT_EQ(line.substr(body + 2), std::string(10000, line.back())) << line.substr(0, 80);
    }
}

TEST_F(LogConsoleTest, ReopenAfterTheFileWasMovedStartsANewFile) {
    LogConsole::Write(LogSeverity::Info, "[Info | Logs] before");
    const auto moved = folder_ / "zarvo.log.1";
    // A rename leaves the open file attached to its data, so the next line still lands in the
    // moved file.
    std::filesystem::rename(file_, moved);
    LogConsole::Write(LogSeverity::Info, "[Info | Logs] still old");
    EXPECT_EQ(LogConsole::ReopenIfRequested(), std::nullopt);
    // The request only marks the reopen; the next ReopenIfRequested call carries it out and uses
    // it up, so the one after returns nullopt.
    LogConsole::RequestReopen();
    EXPECT_EQ(LogConsole::ReopenIfRequested(), "Log file " + file_.string() + " opened again");
    EXPECT_EQ(LogConsole::ReopenIfRequested(), std::nullopt);
    LogConsole::Write(LogSeverity::Info, "[Info | Logs] after");
    ASSERT_EQ(ReadLines(moved).size(), 2u);
    const auto lines = ReadLines(file_);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[Info | Logs] after"), std::string::npos);
}

}  // namespace
}  // namespace engine
