// The keyed throttle on a manual clock: when a key is blocked and for how long, windows
// that start again, forgetting, and the bound on the keys it keeps.
#include "framework/master/host/Throttle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/time/ManualClock.hpp"

namespace zarvo {
namespace {

// An event at `at` seconds (counted), or a look at whether the key is blocked then.
struct Step {
    double at;
    bool count;
    bool blocked;  // what Blocked says after the step
};

TEST(ThrottleTest, BlocksAKeyAsItsRuleSays) {
    struct Case {
        const char* what;
        Throttle::Rule rule;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases = {
        {"five failures in a minute lock for a minute from the fifth",
         {5, 60, 60},
         {{0, true, false},
          {10, true, false},
          {20, true, false},
          {30, true, false},
          {40, true, true},
          {99.9, false, true},
          {100, false, false}}},
        {"failures spread wider than the window never lock",
         {5, 60, 60},
         {{0, true, false},
          {20, true, false},
          {40, true, false},
          {59, true, false},
          {60, true, false},
          {61, true, false}}},
        {"a request limit blocks until its window ends",
         {3, 60, 0},
         {{0, true, false},
          {1, true, false},
          {2, true, true},
          {59.9, false, true},
          {60, false, false},
          {60, true, false}}},
        {"a connection's few a second",
         {3, 1, 1},
         {{0, true, false}, {0.1, true, false}, {0.2, true, true}, {1.1, false, true}, {1.2, false, false}}},
    };
    for (const Case& c : cases) {
        auto clock = std::make_shared<engine::ManualClock>();
        Throttle throttle(clock, c.rule);
        for (const Step& step : c.steps) {
            clock->Set(step.at);
            if (step.count) throttle.Count("kim");
            EXPECT_EQ(throttle.Blocked("kim"), step.blocked) << c.what << " at " << step.at;
            EXPECT_FALSE(throttle.Blocked("lee")) << c.what;
        }
    }
}

TEST(ThrottleTest, TakeCountsOnlyWhatItLetsThroughAndForgetStartsAfresh) {
    auto clock = std::make_shared<engine::ManualClock>();
    Throttle throttle(clock, {2, 60, 0});
    EXPECT_TRUE(throttle.Take("a"));
    EXPECT_TRUE(throttle.Take("a"));
    EXPECT_FALSE(throttle.Take("a"));
    clock->Set(59);
    EXPECT_FALSE(throttle.Take("a"));  // refused requests do not stretch the window
    clock->Set(60);
    EXPECT_TRUE(throttle.Take("a"));
    EXPECT_TRUE(throttle.Take("a"));
    throttle.Forget("a");
    EXPECT_TRUE(throttle.Take("a"));
}

TEST(ThrottleTest, KeepsABoundedNumberOfKeysAndDropsEndedOnes) {
    auto clock = std::make_shared<engine::ManualClock>();
    Throttle throttle(clock, {5, 60, 60}, 1000);
    for (int i = 0; i < 10000; ++i) throttle.Count("name-" + std::to_string(i));  // a flood of new names
    EXPECT_LE(throttle.Keys(), 1000u);

    // The newest counts survive a flood; ended entries go as the throttle is used.
    for (int i = 0; i < 5; ++i) throttle.Count("victim");
    EXPECT_TRUE(throttle.Blocked("victim"));
    clock->Advance(121);
    for (int i = 0; i < 2000; ++i) throttle.Count("later-" + std::to_string(i % 10));
    EXPECT_EQ(throttle.Keys(), 10u);
}

}  // namespace
}  // namespace zarvo
