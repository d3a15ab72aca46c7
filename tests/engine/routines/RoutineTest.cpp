// Routines on the manual clock: which frame each wait ends on, awaited routines, stopping
// with the owner (locals destroyed), and errors that end a routine without ending the loop.
#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "engine/routines/RoutineScheduler.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::NextFrame;
using engine::Routine;
using engine::Time;
using engine::WaitRealSeconds;
using engine::WaitSeconds;
using engine::WaitUntil;

// Counts live instances, to see that a stopped routine's locals are destroyed.
struct Tracked {
    int* alive;
    explicit Tracked(int* a) : alive(a) { ++*alive; }
    Tracked(const Tracked&) = delete;
    ~Tracked() { --*alive; }
};

struct Runner : engine::Component {
    std::vector<std::string> trace;
    int hp = 0;
    int alive = 0;
    int* counter = &alive;  // where the routines' Tracked locals are counted
    bool ready = false;

    void Mark(const std::string& what) { trace.push_back(what + "@" + std::to_string(Time::FrameCount())); }

    Routine Child() {
        Tracked local(counter);
        Mark("child start");
        co_await WaitSeconds{0.5};
        Mark("child done");
    }
    Routine Sequence() {
        Mark("start");
        co_await NextFrame{};
        Mark("next frame");
        co_await Child();
        Mark("after child");
        co_await WaitSeconds{2};
        Mark("end");
    }
    Routine Regenerate() {
        Tracked local(counter);
        for (;;) {
            co_await WaitSeconds{1};
            ++hp;
        }
    }
    Routine RegenerateThroughChild() { co_await Regenerate(); }
    Routine Waits() {
        co_await WaitUntil{[this] { return true; }};
        Mark("already true");
        co_await WaitUntil{[this] { return ready; }};
        Mark("ready");
        co_await WaitRealSeconds{1};
        Mark("real second");
    }
    Routine Fails() {
        co_await NextFrame{};
        throw std::runtime_error("out of mana");
    }
    Routine CatchesChild() {
        try {
            co_await Fails();
        } catch (const std::exception& e) {
            Mark(std::string("caught ") + e.what());
        }
        co_await NextFrame{};
        Mark("went on");
    }
    Routine StopsItself() {
        co_await NextFrame{};
        StopAllRoutines();
        Mark("runs until its next wait");
        co_await NextFrame{};
        Mark("never");
    }
};

class RoutineTest : public EngineTest {
protected:
    Runner& NewRunner() { return GameObject::Create("Runner").AddComponent<Runner>(); }
    static std::size_t Running() { return engine::RoutineScheduler::Main().Count(); }
};

TEST_F(RoutineTest, WaitsEndOnTheExpectedFrames) {
    Runner& r = NewRunner();
    r.StartRoutine(r.Sequence());  // frame 0: runs at once to its first wait
    Frames(14);                    // frames of 0.25 s
    EXPECT_EQ(r.trace, (std::vector<std::string>{"start@0", "next frame@1", "child start@1", "child done@3",
                                                 "after child@3", "end@11"}));
    EXPECT_EQ(r.alive, 0);
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, ConditionAndRealTimeWaits) {
    Runner& r = NewRunner();
    r.StartRoutine(r.Waits());
    EXPECT_EQ(r.trace, (std::vector<std::string>{"already true@0"}));  // no frame lost on a true condition
    Frames(3);
    r.ready = true;
    Time::SetTimeScale(0);  // game time stops; real time does not
    Frames(1);
    EXPECT_EQ(r.trace.back(), "ready@4");
    Frames(4);
    EXPECT_EQ(r.trace.back(), "real second@8");
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutinesAndDestroysTheirLocals) {
    Runner& r = NewRunner();
    int alive = 0;
    r.counter = &alive;
    r.StartRoutine(r.Regenerate());
    Frames(10, 0.3);  // 3 s
    EXPECT_EQ(r.hp, 2);
    EXPECT_EQ(alive, 1);

    r.StartRoutine(r.RegenerateThroughChild());  // the wait sits in an awaited routine
    EXPECT_EQ(alive, 2);
    engine::Destroy(r.Owner());
    EXPECT_EQ(Running(), 2u);  // destruction waits for the end of the frame
    Frames(1);
    EXPECT_EQ(Running(), 0u);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(GameObject::Create("Probe").Name(), "Probe");  // the loop goes on
}

TEST_F(RoutineTest, StoppingByHandleDeactivationAndFromInside) {
    Runner& r = NewRunner();
    auto handle = r.StartRoutine(r.Regenerate());
    r.StopRoutine(handle);
    EXPECT_EQ(r.alive, 0);
    EXPECT_FALSE(engine::RoutineScheduler::Main().IsRunning(handle));

    r.StartRoutine(r.Regenerate());
    r.StartRoutine(r.RegenerateThroughChild());
    r.Owner().SetActive(false);
    EXPECT_EQ(r.alive, 0);
    EXPECT_EQ(Running(), 0u);
    EXPECT_FALSE(r.StartRoutine(r.Regenerate()));  // refused while inactive
    EXPECT_TRUE(Logged("is inactive"));

    r.Owner().SetActive(true);
    r.StartRoutine(r.StopsItself());
    Frames(3);
    EXPECT_EQ(r.trace, (std::vector<std::string>{"runs until its next wait@1"}));
    EXPECT_EQ(Running(), 0u);
}

TEST_F(RoutineTest, AnErrorEndsOnlyItsRoutineAndReachesAnAwaitingOne) {
    Runner& r = NewRunner();
    r.StartRoutine(r.Fails());
    r.StartRoutine(r.CatchesChild());
    r.StartRoutine(r.Regenerate());
    Frames(4);
    EXPECT_TRUE(Logged("a routine of"));
    EXPECT_TRUE(Logged("ended with an error: out of mana"));
    EXPECT_EQ(r.trace, (std::vector<std::string>{"caught out of mana@1", "went on@2"}));
    EXPECT_EQ(r.hp, 1);
    EXPECT_EQ(Running(), 1u);
}

}  // namespace
}  // namespace enginetest
