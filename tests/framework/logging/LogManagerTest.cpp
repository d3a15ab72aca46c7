/*
 * Checks how an entry travels from a logger through the level filters to the appenders, and what
 * happens to entries logged before LogManager::Initialize. Most tests hold a LogCapture, whose
 * appender collects what gets through; with initialize=false the test calls Initialize itself, so
 * that it can log beforehand. Levels, loggers and appenders are state shared by the whole process,
 * so each test has to start from a known setup and leave none of its own behind. The console tests
 * replace the capture with a sink on engine::LogConsole and compare finished lines.
 */
#include "framework/logging/LogManager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/LogConsole.hpp"
#include "framework/logging/LogAppenders.hpp"
#include "framework/logging/Logs.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using test::LogCapture;
using test::LoggedEntry;
using L = LogLevel;

// One row of the filter table: three levels that act together on one entry, and the two answers
// expected. The answers are separate because a forced level can let an entry through while
// IsLogging still says false.
struct FilterCase {
    const char* what;
    L loggerLevel;
    L globalLevel;
    L forceLevel;
    L entryLevel;
    bool passes;     // reaches the appenders
    bool isLogging;  // IsLogging's answer, which ignores the forced level
};

TEST(LogManagerTest, LevelFilters) {
    const FilterCase cases[] = {
        {"own level All passes Debug", L::All, L::All, L::Off, L::Debug, true, true},
        {"own level Warn drops Info", L::Warn, L::All, L::Off, L::Info, false, false},
        {"own level Warn passes Warn", L::Warn, L::All, L::Off, L::Warn, true, true},
        {"own level Warn passes Error", L::Warn, L::All, L::Off, L::Error, true, true},
        {"forced Info passes Info on an Off logger", L::Off, L::All, L::Info, L::Info, true, false},
        {"forced Info drops Debug on an Off logger", L::Off, L::All, L::Info, L::Debug, false, false},
        {"forced Off forces nothing", L::Off, L::All, L::Off, L::Fatal, false, false},
        {"Global follows global Info: Warn passes", L::Global, L::Info, L::Off, L::Warn, true, true},
        {"Global follows global Error: Warn dropped", L::Global, L::Error, L::Off, L::Warn, false, false},
        {"global level ignored by a logger with its own level", L::Debug, L::Error, L::Off, L::Debug, true, true},
        {"Off logger drops Fatal", L::Off, L::All, L::Off, L::Fatal, false, false},
        {"an Off entry passes a logger at All", L::All, L::All, L::Off, L::Off, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is made anew for each row, before the levels are set, so the count below is
        // 0 or 1 for this row alone and the row's levels end with it.
        LogCapture capture;
        LogManager::SetGlobalLogLevel(c.globalLevel);
        LogManager::SetForceLogLevel(c.forceLevel);
        QzLogger& logger = LogManager::GetLogger("Filters");
        // Set explicitly because a logger otherwise starts with the global level, which would hide
        // the difference between a level of its own and L::Global.
        logger.SetLogLevel(c.loggerLevel);
        logger.Log(c.entryLevel, "entry");
        EXPECT_EQ(capture.Entries().size(), c.passes ? 1u : 0u);
        EXPECT_EQ(logger.IsLogging(c.entryLevel), c.isLogging);
    }
}

TEST(LogManagerTest, NewLoggerTakesGlobalLevelAndAppendersOfTheMoment) {
    LogCapture capture;
    // The level has to be set before GetLogger creates the logger, since a new logger copies the
    // global level: GetLogLevel answers Warn here, not Global.
    LogManager::SetGlobalLogLevel(L::Warn);
    QzLogger& logger = LogManager::GetLogger("CreatedAtWarn");
    EXPECT_EQ(logger.GetLogLevel(), L::Warn);
    logger.Info("dropped");
    logger.Error("kept");
    EXPECT_EQ(capture.Entries(), (std::vector<LoggedEntry>{{"CreatedAtWarn", L::Error, "kept"}}));
    // The same name gives the same object, so references to a logger can be kept and compared by
    // address.
    EXPECT_EQ(&LogManager::GetLogger("CreatedAtWarn"), &logger);
}

TEST(LogManagerTest, EarlyEntriesPoolTheNewestHundredAndReplayInOrder) {
    LogCapture capture(/*initialize=*/false);
    QzLogger& early = LogManager::GetLogger("Early");
    early.SetLogLevel(L::All);
    // The pool holds 100 entries and discards the oldest: of m0 to m149, m0 to m49 are lost and
    // the replay starts with m50.
    for (int i = 0; i < 150; ++i) early.Info("m" + std::to_string(i));

    LogManager::Initialize({capture.Appender()}, L::All);
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(entries[i], (LoggedEntry{"Early", L::Info, "m" + std::to_string(i + 50)}));
    EXPECT_TRUE(LogManager::IsInitialized());

    // The pool is empty and pooling has stopped: only the new entry arrives.
    LogManager::Initialize({}, L::All);
    // The second Initialize named no appenders, yet this entry still reaches the first one: 100
    // replayed entries and 1 new one make 101.
    early.Info("after");
    EXPECT_EQ(capture.Entries().size(), 101u);
    EXPECT_EQ(capture.Entries().back().message, "after");
}

TEST(LogManagerTest, ReplayFiltersAgainAndUnpooledLoggerDropsEarlyEntries) {
    LogCapture capture(/*initialize=*/false);
    QzLogger& pooled = LogManager::GetLogger("Pooled");
    // Without pooling, an entry logged before Initialize has nowhere to go and is gone for good,
    // so "lost" must not turn up in the result.
    QzLogger& unpooled = LogManager::GetLogger("Unpooled", /*poolUntilInitialized=*/false);
    pooled.SetLogLevel(L::All);
    unpooled.SetLogLevel(L::All);
    // Both entries pass the level All and enter the pool; only the replay, by then under Warn,
    // drops the Info one.
    pooled.Info("info");
    pooled.Error("error");
    unpooled.Error("lost");

    pooled.SetLogLevel(L::Warn);  // the replay applies the filters of the moment
    LogManager::Initialize({capture.Appender()}, L::All);
    unpooled.Error("seen");
    EXPECT_EQ(capture.Entries(),
              (std::vector<LoggedEntry>{{"Pooled", L::Error, "error"}, {"Unpooled", L::Error, "seen"}}));
}

TEST(LogManagerTest, LoggerWithoutHandlersDoesNothingAndThrowingHandlerIsSkipped) {
    LogCapture capture;
    // Built directly and not through GetLogger, so the manager gives it no appenders and it has
    // just the handlers added below.
    QzLogger lone("Lone");
    lone.SetLogLevel(L::All);
    lone.Error("nobody listens");  // must not fail

    // Added ahead of the capture on purpose: an exception that stopped the loop over the handlers
    // would keep the entry from the second one.
    lone.AddHandler([](const QzLogger&, LogLevel, std::string_view) { throw std::runtime_error("broken"); });
    lone.AddHandler(capture.Appender());
    EXPECT_NO_THROW(lone.Error("still delivered"));
    EXPECT_EQ(capture.Entries(), (std::vector<LoggedEntry>{{"Lone", L::Error, "still delivered"}}));
}

TEST(LogManagerTest, ACaptureGivesBackTheLoggingItFound) {
    LogCapture outer;
    QzLogger& logger = LogManager::GetLogger("Restored");
    // A forced level that differs from the default Off shows that the inner capture puts the level
    // back, and does not merely reset it.
    LogManager::SetForceLogLevel(L::Error);
    {
        LogCapture inner;
        logger.Info("captured inside");
        EXPECT_EQ(inner.Entries(), (std::vector<LoggedEntry>{{"Restored", L::Info, "captured inside"}}));
    }
    EXPECT_TRUE(LogManager::IsInitialized());
    EXPECT_EQ(LogManager::ForceLogLevel(), L::Error);
    // Off forces nothing, so the Info entry below is judged by the logger's own level again.
    LogManager::SetForceLogLevel(L::Off);
    logger.Info("after");
    // The entry logged inside the inner scope must be missing here: while the inner capture lives,
    // the outer one receives nothing.
    EXPECT_EQ(outer.Entries(), (std::vector<LoggedEntry>{{"Restored", L::Info, "after"}}))
        << "the appenders of before the inner capture are back, on the loggers made before it too";
}

TEST(LogManagerTest, LoggingFromSeveralThreadsDeliversEveryEntryInEachThreadsOrder) {
    LogCapture capture;
    constexpr int kThreads = 4;
    constexpr int kEntries = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The number t is copied into the thread, because the loop goes on changing its own t
        // while the thread starts.
        threads.emplace_back([t] {
            // Each thread has a logger name of its own, so its entries can be picked out later.
            // Loggers are also created here from several threads at once.
            QzLogger& logger = LogManager::GetLogger("Worker" + std::to_string(t));
            for (int i = 0; i < kEntries; ++i) logger.Info(std::to_string(i));
        });
    }
    // All threads must have ended before the entries are read, or the count of 4 * 500 = 2000
    // could be taken too early.
    for (auto& thread : threads) thread.join();
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), static_cast<std::size_t>(kThreads * kEntries));
    for (int t = 0; t < kThreads; ++t) {
        // Only the order within one thread is checked; how the threads interleave is left open.
        const auto messages = capture.Messages("Worker" + std::to_string(t), L::Info);
        ASSERT_EQ(messages.size(), static_cast<std::size_t>(kEntries));
        for (int i = 0; i < kEntries; ++i) EXPECT_EQ(messages[i], std::to_string(i));
    }
}

// One line as the console received it. The defaulted comparison lets whole vectors of lines be
// compared in one expectation.
struct ConsoleLine {
    engine::LogSeverity severity;
    std::string line;
    bool operator==(const ConsoleLine&) const = default;
};

// Sends the console output into `lines` instead of the engine's own output. The sink holds a
// pointer to the fixture, so it must be taken away before the fixture is destroyed.
class ConsoleAppenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears what earlier tests set up, so that Initialize below starts with the console
        // appender alone.
        LogManager::ResetForTests();
        engine::LogConsole::SetSink([this](engine::LogSeverity severity, std::string_view line) {
            lines.push_back({severity, std::string(line)});
        });
        // The sink is in place before this call, so a line printed from here on cannot miss it.
        LogManager::Initialize({&LogAppenders::GraelConsoleAppenderWithNames}, L::All);
        Logs::Logger().SetLogLevel(L::All);
    }
    void TearDown() override {
        engine::LogConsole::SetSink(nullptr);
        LogManager::ResetForTests();
    }
    std::vector<ConsoleLine> lines;
};

TEST_F(ConsoleAppenderTest, LineFormatAndSeverities) {
    using S = engine::LogSeverity;
    Logs::Warn("abc");
    EXPECT_EQ(lines, (std::vector<ConsoleLine>{{S::Warning, "[Warn | Logs] abc"}}));

    lines.clear();
    // The seven levels that print, each with its severity. Everything below Warn shares Info, and
    // Fatal shares Error.
    const std::pair<L, S> printed[] = {{L::All, S::Info},   {L::Trace, S::Info},   {L::Debug, S::Info},
                                       {L::Info, S::Info},  {L::Warn, S::Warning}, {L::Error, S::Error},
                                       {L::Fatal, S::Error}};
    QzLogger& logger = LogManager::GetLogger("Net Peer");
    logger.SetLogLevel(L::All);
    for (const auto& [level, severity] : printed) logger.Log(level, "x");
    logger.Log(L::Global, "never printed");
    logger.Log(L::Off, "never printed");
    // Nine entries were logged and seven expected, so the size also proves that Global and Off
    // printed nothing.
    ASSERT_EQ(lines.size(), std::size(printed));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].severity, printed[i].second);
        EXPECT_EQ(lines[i].line, "[" + std::string(LogLevelName(printed[i].first)) + " | Net Peer] x");
    }
}

TEST_F(ConsoleAppenderTest, ConsoleLevelDropsTheEntriesBelowIt) {
    QzLogger& logger = LogManager::GetLogger("Net Peer");
    logger.SetLogLevel(L::All);
    // This is a second filter behind the logger's own: the logger at All passes four entries, then
    // the appender drops Trace and Debug.
    LogAppenders::SetConsoleLevel(L::Info);
    for (const L level : {L::Trace, L::Debug, L::Info, L::Warn}) logger.Log(level, "x");
    // The console level is static and would outlive the test. It is put back before the assertions
    // because a failing ASSERT leaves the function at once.
    LogAppenders::SetConsoleLevel(L::All);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].line, "[Info | Net Peer] x");
    EXPECT_EQ(lines[1].line, "[Warn | Net Peer] x");
}

}  // namespace
}  // namespace zarvo
