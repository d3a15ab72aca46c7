/*
 * Exercises Kel, the static entry point to the framework's events, loggers, messages, callbacks,
 * concurrency and command line. Much of what it returns is shared by the whole process, so tests
 * that change the log levels, the log sink, the event channel or the timer put them back before
 * they end. Several checks compare addresses to show that Kel hands out the same object as the
 * class behind it, not a copy.
 */
#include "framework/hub/Kel.hpp"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/LogConsole.hpp"
#include "framework/logging/LogManager.hpp"
#include "framework/messages/IncommingMessage.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

TEST(KelTest, FixedMembers) {
    EXPECT_EQ(Kel::Version, "V2.0.2");
    EXPECT_STREQ(Kel::EventNames::ShowLoading, "kel.loading");
    EXPECT_STREQ(Kel::EventNames::ShowDialogBox, "kel.showDialog");
    EXPECT_STREQ(Kel::EventNames::RestoreLoginForm, "kel.restoreLoginForm");
    EXPECT_FALSE(Kel::Runtime().IsEditor);
    EXPECT_FALSE(Kel::Runtime().SupportsThreads);
    EXPECT_EQ(Kel::Events().Name(), "default");
    EXPECT_EQ(Kel::Helper().CreateRandomString(8).size(), 8u);
}

TEST(KelTest, HubChannelRunsTheNextDialogHandlerAfterOneFails) {
    Kel::Events();  // the hub exists before logging is captured
    test::LogCapture logs;
    int shown = 0;
    // Subscribed first and throws, so the second handler is reached only if the channel catches
    // the exception and goes on.
    auto failing = Kel::Events().SubscribeManual(
        Kel::EventNames::ShowDialogBox, [](const std::any&, const std::any&) { throw std::runtime_error("x"); });
    auto showing = Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox,
                                                 [&](const std::any&, const std::any&) { ++shown; });
    EXPECT_TRUE(Kel::Events().Fire(Kel::EventNames::ShowDialogBox, std::string("dialog")));
    EXPECT_EQ(shown, 1);
    // The exception is not lost: it leaves exactly one Error entry.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);
    Kel::Events().Unsubscribe(Kel::EventNames::ShowDialogBox, failing);
    // The channel outlives this test, and the handler refers to the local counter, so leaving it
    // subscribed would let a later Fire write to a dead variable.
    Kel::Events().Unsubscribe(Kel::EventNames::ShowDialogBox, showing);
}

TEST(KelTest, CreateLoggerGivesTheNamedLoggerWithTheAskedLevel) {
    QzLogger& logger = Kel::Create().Logger("KelTestLogger", LogLevel::Warn);
    EXPECT_EQ(&logger, &LogManager::GetLogger("KelTestLogger"));
    EXPECT_EQ(logger.GetLogLevel(), LogLevel::Warn);
    // Asking again without a level must return the same logger and leave its level at Warn.
    EXPECT_EQ(&Kel::Create().Logger("KelTestLogger"), &logger);
    EXPECT_EQ(logger.GetLogLevel(), LogLevel::Warn);
}

TEST(KelTest, LogControllerInitialisesConsoleLoggingAndReplaysEarlyEntries) {
    // Needs a manager that is not initialised yet, whatever earlier tests did; otherwise the early
    // entry would not be held back.
    LogManager::ResetForTests();
    std::vector<std::string> lines;
    engine::LogConsole::SetSink([&](engine::LogSeverity, std::string_view line) { lines.emplace_back(line); });
    QzLogger& early = LogManager::GetLogger("BeforeHub");
    early.SetLogLevel(LogLevel::All);
    early.Info("early");
    // Nothing reaches the sink yet: the entry waits until logging is initialised.
    EXPECT_TRUE(lines.empty());

    // Construction alone initialises the manager and replays the waiting entry, so "early"
    // precedes "late" in the lines below.
    KelLogController controller;
    EXPECT_TRUE(LogManager::IsInitialized());
    EXPECT_EQ(LogManager::GlobalLogLevel(), LogLevel::All);
    early.Debug("late");
    EXPECT_EQ(lines, (std::vector<std::string>{"[Info | BeforeHub] early", "[Debug | BeforeHub] late"}));
    // The sink writes to the local vector, so it has to go before the vector does.
    engine::LogConsole::SetSink(nullptr);
    LogManager::ResetForTests();
}

TEST(KelTest, LogControllerSetsTheManagersLevels) {
    KelLogController& logging = Kel::Advanced().Logging;
    // Read before the first change so that the last line can restore it; the force level is
    // likewise left at Off.
    const LogLevel global = logging.GlobalLogLevel();
    logging.SetGlobalLogLevel(LogLevel::Error);
    EXPECT_EQ(LogManager::GlobalLogLevel(), LogLevel::Error);
    logging.ForceLogging(LogLevel::Info);
    EXPECT_EQ(LogManager::ForceLogLevel(), LogLevel::Info);
    logging.ForceLogging(LogLevel::Off);
    logging.SetGlobalLogLevel(global);
}

TEST(KelTest, SuccessCallbackReportsTheAnswersTextOrTheUnknownErrorText) {
    struct Case {
        const char* what;
        ResponseStatus status;
        std::shared_ptr<IIncommingMessage> response;
        bool successful;
        std::optional<std::string> error;
    };
    // Builds a response whose body is the bytes of the text; an empty text gives a response with
    // no bytes, which differs from the null response in the NotConnected row.
    auto answer = [](std::string_view text) {
        return std::make_shared<IncommingMessage>(7, std::vector<std::uint8_t>(text.begin(), text.end()), nullptr);
    };
    const Case cases[] = {
        {"success ignores the text", ResponseStatus::Success, answer("fine"), true, std::nullopt},
        {"failure carries the answer's text", ResponseStatus::Failed, answer("Name taken"), false, "Name taken"},
        {"an empty answer gets the default", ResponseStatus::Error, answer(""), false, "Unknown Error"},
        {"no answer at all gets the default", ResponseStatus::NotConnected, nullptr, false, "Unknown Error"},
        {"a time-out carries its text", ResponseStatus::Timeout, answer("Time out"), false, "Time out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        // Starts as the opposite of the expected result, so a callback that never runs cannot pass
        // by luck.
        bool successful = !c.successful;
        std::optional<std::string> error;
        // Turns a handler that takes a success flag and an optional text into one that takes a
        // status and a response. The second argument is the text used when a failure brings none.
        ResponseCallback callback = Kel::Create().SuccessCallback(
            [&](bool ok, const std::optional<std::string>& text) {
                ++calls;
                successful = ok;
                error = text;
            },
            "Unknown Error");
        callback(c.status, c.response);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(successful, c.successful);
        EXPECT_EQ(error, c.error);
    }
}

TEST(KelTest, MessageFormsCarryTheirBodies) {
    EXPECT_EQ(Kel::Create().Message(32001)->OpCode(), 32001);
    EXPECT_FALSE(Kel::Create().Message(32001)->HasData());
    // The body is the bare characters, with no length in front and no terminator.
    EXPECT_EQ(Kel::Create().Message(1003, "Hero")->Data(), (std::vector<std::uint8_t>{'H', 'e', 'r', 'o'}));
    // Integers go out with the highest byte first: 0x01020304 becomes 1, 2, 3, 4.
    EXPECT_EQ(Kel::Create().Message(1004, std::int32_t{0x01020304})->Data(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(Kel::Create().Message(1005, std::vector<std::uint8_t>{9, 8})->Data(), (std::vector<std::uint8_t>{9, 8}));
    EXPECT_EQ(&Kel::Advanced().MessageFactory(), &MessageHelper::Factory());
}

TEST(KelTest, ConcurrencyQueuesOnTheTimerOrRunsAtOnce) {
    STimer::ResetForTests();
    std::vector<std::string> ran;
    // Queued first but runs last: it waits for the timer's Update, while the thread-pool call runs
    // inside the call itself, in keeping with SupportsThreads being false.
    Kel::Concurrency().RunOnMainThread([&] { ran.push_back("main"); });
    Kel::Concurrency().RunOnThreadPool([&] { ran.push_back("now"); });
    EXPECT_EQ(ran, (std::vector<std::string>{"now"}));
    STimer::Instance().Update(0.016);
    EXPECT_EQ(ran, (std::vector<std::string>{"now", "main"}));
    STimer::ResetForTests();
}

TEST(KelTest, CommandLineSetAfterCreationIsIgnored) {
    // Reading the arguments here makes sure they exist before the new command line is set. Plain
    // auto takes a copy, so the comparison is with the old items and not with the object itself.
    const auto before = Kel::Args().Items();
    Kel::SetCommandLine({"program", "-kelStartMaster"});
    EXPECT_EQ(Kel::Args().Items(), before);
}

}  // namespace
}  // namespace zarvo
