/*
 * Checks EventsChannel, which calls the handlers subscribed under an event name, in the order of
 * subscription. Fire answers whether the event had handlers, and a token from subscribing ends
 * exactly one subscription. Two kinds of subscription differ in lifetime: a scene unload ends the
 * one and leaves the other. The remaining tests cover handlers that throw, handlers that change
 * the channel while it is firing, and promises through which a handler reports back to whoever
 * fired.
 */
#include "framework/loop/EventsChannel.hpp"

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using Promise = EventsChannel::Promise;

// Gives the tests a channel that catches handler errors. The capture is declared first, so it
// exists before the channel and outlives it.
class EventsChannelTest : public ::testing::Test {
protected:
    test::LogCapture logs;
    EventsChannel channel{"test", /*catchErrors=*/true};
    std::vector<std::string> calls;

    // Makes a handler that notes its name in `calls` and ignores its arguments. The name is copied
    // into the handler, but the fixture is held by pointer, so the handler must not outlive the
    // test.
    EventsChannel::EventHandler Record(std::string name) {
        return [this, name](const std::any&, const std::any&) { calls.push_back(name); };
    }
};

TEST_F(EventsChannelTest, FireCallsHandlersInOrderWithTheirArguments) {
    EXPECT_FALSE(channel.Fire("kel.showDialog"));

    std::vector<std::string> seen;
    // An argument left out of Fire arrives as an empty any, so a handler has to ask has_value
    // before casting.
    channel.SubscribeManual("ev", [&](const std::any& first, const std::any& second) {
        seen.push_back(first.has_value() ? std::any_cast<std::string>(first) : "none");
        seen.push_back(second.has_value() ? std::to_string(std::any_cast<int>(second)) : "none");
    });
    channel.SubscribeManual("ev", Record("second handler"));
    EXPECT_TRUE(channel.Fire("ev", std::string("text"), 7));
    EXPECT_TRUE(channel.Fire("ev"));
    EXPECT_EQ(seen, (std::vector<std::string>{"text", "7", "none", "none"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"second handler", "second handler"}));
    EXPECT_FALSE(channel.Fire("other"));
}

TEST_F(EventsChannelTest, UnsubscribeEndsOneSubscription) {
    auto handler = Record("h");
    // The token belongs to this subscription and not to the handler, which is how one of two equal
    // handlers can be ended alone.
    const auto first = channel.SubscribeManual("ev", handler);
    channel.SubscribeManual("ev", handler);  // the same handler twice is called twice
    channel.Fire("ev");
    EXPECT_EQ(calls.size(), 2u);

    channel.Unsubscribe("ev", first);
    // An unknown event or token is ignored and must not disturb the subscription that is left.
    channel.Unsubscribe("unknown", first);
    channel.Unsubscribe("ev", 9999);
    calls.clear();
    channel.Fire("ev");
    EXPECT_EQ(calls.size(), 1u);

    channel.Destroy();
    EXPECT_FALSE(channel.Fire("ev"));
}

TEST_F(EventsChannelTest, HandlerEndedWhileFiringIsNotCalledAfterwards) {
    EventsChannel::Token later = 0;
    // `later` is captured by reference because its token exists only after the subscription
    // further down.
    channel.SubscribeManual("ev", [&](const std::any&, const std::any&) {
        calls.push_back("first");
        channel.Unsubscribe("ev", later);
        channel.SubscribeManual("ev", Record("added while firing"));
    });
    later = channel.SubscribeManual("ev", Record("later"));
    // The first handler ends the second before its turn, so that one is skipped although it was
    // subscribed when firing began; the handler added meanwhile has to wait for the next Fire.
    channel.Fire("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    // This firing adds yet another handler, which again is not called in the same round, so the
    // list holds two names and not three.
    channel.Fire("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "added while firing"}));
}

TEST_F(EventsChannelTest, SceneUnloadEndsSubscribeButNotSubscribeManual) {
    EventsChannel other{"other", false};
    channel.Subscribe("ev", Record("scene"));
    channel.SubscribeManual("ev", Record("manual"));
    other.Subscribe("ev", Record("other scene"));
    // The call is static and reaches every channel involved here: `other` loses its only handler,
    // and its Fire answers false.
    EventsChannel::NotifySceneUnloaded();
    channel.Fire("ev");
    EXPECT_FALSE(other.Fire("ev"));
    EXPECT_EQ(calls, (std::vector<std::string>{"manual"}));

    channel.Subscribe("ev", Record("next scene"));  // a new scene subscribes again
    calls.clear();
    channel.Fire("ev");
    EXPECT_EQ(calls, (std::vector<std::string>{"manual", "next scene"}));
}

TEST_F(EventsChannelTest, CatchingChannelLogsTheErrorAndRunsTheRest) {
    channel.SubscribeManual("ev", [](const std::any&, const std::any&) { throw std::runtime_error("dialog broke"); });
    channel.SubscribeManual("ev", Record("second"));
    // The answer stays true although a handler threw: it tells that handlers were there, not that
    // they succeeded.
    EXPECT_TRUE(channel.Fire("ev"));
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    const auto errors = logs.Messages("Logs", LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("dialog broke"), std::string::npos);
}

TEST_F(EventsChannelTest, NonCatchingChannelPassesTheErrorToTheCaller) {
    EventsChannel strict{"strict", false};
    strict.SubscribeManual("ev", [](const std::any&, const std::any&) { throw std::runtime_error("boom"); });
    strict.SubscribeManual("ev", Record("second"));
    // Without catching, the exception leaves Fire at once, so the second handler is not reached.
    EXPECT_THROW(strict.Fire("ev"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventsChannelTest, FireWithPromiseNumbersPromisesAndHandsThemToHandlers) {
    std::shared_ptr<Promise> received;
    std::string text;
    channel.SubscribeManual("kel.loading", [&](const std::any& first, const std::any& second) {
        // any_cast needs the exact stored type, so handlers must ask for the shared_ptr and not
        // for a Promise.
        received = std::any_cast<std::shared_ptr<Promise>>(first);
        text = second.has_value() ? std::any_cast<std::string>(second) : "default";
    });
    auto first = channel.FireWithPromise("kel.loading", std::string("Logging in"));
    EXPECT_EQ(first->EventId(), 0);
    // The handler and the caller share one promise, so finishing it on one side is seen on the
    // other.
    EXPECT_EQ(received, first);
    EXPECT_EQ(text, "Logging in");
    auto second = channel.FireWithPromise("kel.loading");
    EXPECT_EQ(second->EventId(), 1);
    EXPECT_EQ(text, "default");
    // An event without handlers still yields a promise and uses up a number, so callers need no
    // null check here.
    EXPECT_EQ(channel.FireWithPromise("nobody")->EventId(), 2);
}

// The first Finish fixes the result and runs the waiting callbacks; the second changes nothing, so
// the result stays "ok". A callback subscribed after that runs inside Subscribe itself, so it
// cannot miss the end.
TEST(EventsChannelPromiseTest, FinishRunsCallbacksOnceAndLateSubscribersAtOnce) {
    Promise promise(0);
    std::vector<std::string> done;
    promise.Subscribe([&](Promise& p) { done.push_back("early " + std::any_cast<std::string>(p.Result())); });
    EXPECT_TRUE(done.empty());
    promise.Finish(std::string("ok"));
    promise.Finish(std::string("again"));
    EXPECT_TRUE(promise.IsFinished());
    EXPECT_EQ(std::any_cast<std::string>(promise.Result()), "ok");
    promise.Subscribe([&](Promise&) { done.push_back("late"); });
    EXPECT_EQ(done, (std::vector<std::string>{"early ok", "late"}));
}

}  // namespace
}  // namespace zarvo
