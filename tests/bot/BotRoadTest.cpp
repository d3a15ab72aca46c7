// The bot's step machine on a clock the test moves: order, answers that come later,
// failures from callbacks and polls, time-outs, and no step after the one that stopped.
#include "bot/BotRoad.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// The road's log callback captures this, so a Recorder must stay where it was built. lines is
// declared before road and therefore outlives it.
struct Recorder {
    std::vector<std::string> lines;
    BotRoad road{[this](const std::string& line) { lines.push_back(line); }};
};

TEST(BotRoadTest, StepsRunInOrderAndWaitForTheirAnswers) {
    Recorder r;
    std::vector<std::string> trace;
    bool answered = false;
    // A step is given its name, its time limit in seconds, a start callback and a poll; with a
    // null poll it is done once started.
    r.road.Add({"a", 5, [&] { trace.push_back("start a"); }, nullptr});
    r.road.Add(
        {"b", 5, [&] { trace.push_back("start b"); }, [&] { return answered ? StepState::Done : StepState::Running; }});
    r.road.Add({"c", 5, [&] { trace.push_back("start c"); }, nullptr});
    // One Update goes through several steps: "a" starts and ends, and "b" starts and is left
    // waiting.
    r.road.Update(0);
    EXPECT_EQ(r.road.CurrentStep(), "b");
    r.road.Update(1);
    r.road.Update(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"start a", "start b"}));  // each step starts once
    answered = true;
    // The answer ends "b" within its 5 s, and the same Update starts "c" and finishes the road.
    r.road.Update(3);
    EXPECT_TRUE(r.road.Succeeded());
    EXPECT_EQ(trace.back(), "start c");
    EXPECT_EQ(r.lines, (std::vector<std::string>{"bot: road finished"}));
    r.road.Update(4);  // a finished road does nothing more
    EXPECT_EQ(r.lines.size(), 1u);
}

// Each case fails the middle of three steps, so the test sees that the step before it passed and
// the one after it did not start.
TEST(BotRoadTest, TheFirstFailingStepEndsTheRoadAndIsNamed) {
    const struct {
        const char* name;
        std::function<void(BotRoad&)> start;
        std::function<StepState()> poll;
        double at;  // the second frame's time
        std::string line;
    } cases[] = {
        {"refused in a callback", [](BotRoad& road) { road.Fail("log-in refused: bad password"); }, nullptr, 1,
         "bot: stopped at step: log-in refused: bad password"},
        {"poll failed", nullptr, [] { return StepState::Failed; }, 1, "bot: stopped at step: failed"},
        {"thrown", [](BotRoad&) { throw std::runtime_error("boom"); }, nullptr, 1, "bot: stopped at step: boom"},
        {"timed out", nullptr, [] { return StepState::Running; }, 10.5, "bot: stopped at step: timed out after 10 s"},
    };
    for (const auto& c : cases) {
        Recorder r;
        bool laterStarted = false;
        r.road.Add({"first", 5, nullptr, nullptr});
        BotRoad& road = r.road;
        r.road.Add({"step", 10,
                    [&, start = c.start] {
                        // The wrapping lambda is never empty itself, so a case without a start
                        // callback has to be skipped here.
                        if (start) start(road);
                    },
                    c.poll});
        r.road.Add({"later", 5, [&] { laterStarted = true; }, nullptr});
        r.road.Update(0);
        r.road.Update(c.at);
        EXPECT_TRUE(r.road.Finished()) << c.name;
        EXPECT_FALSE(r.road.Succeeded()) << c.name;
        EXPECT_EQ(r.road.FailedStep(), "step") << c.name;
        EXPECT_FALSE(laterStarted) << c.name;
        // Exactly one line is expected, although the callback cases have already failed in the
        // first Update and the road is updated once more.
        EXPECT_EQ(r.lines, std::vector<std::string>{c.line}) << c.name;
    }
}

TEST(BotRoadTest, AStepRunsUntilItsOwnDeadline) {
    Recorder r;
    int polls = 0;
    r.road.Add({"slow", 1, nullptr, [] { return StepState::Done; }});
    // The poll answers Done at its third call. Those calls fall at 100, 102.9 and 103, so the step
    // has to be polled in the very Update that starts it.
    r.road.Add({"wait", 3, nullptr, [&] { return ++polls < 3 ? StepState::Running : StepState::Done; }});
    r.road.Update(100);  // the deadline counts from the step's own start
    r.road.Update(102.9);
    EXPECT_FALSE(r.road.Finished());
    // 103 is exactly the start at 100 plus the limit of 3 s, and an answer on the deadline still
    // counts as success.
    r.road.Update(103);
    EXPECT_TRUE(r.road.Succeeded());
}

}  // namespace
}  // namespace zarvo
