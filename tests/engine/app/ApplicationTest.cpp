// The frame loop: the order of one frame, fixed steps, time scale, errors that must not
// end the loop, quitting, and the command line.
#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::Application;
using engine::GameObject;
using engine::Time;

// Uses every kind of per-frame work once and writes what ran to the journal.
struct FrameProbe : engine::Component {
    // Must be set before the first frame, as the callbacks use it without a null check.
    std::vector<std::string>* journal = nullptr;
    int frame = 0;
    void Called() { journal->push_back("delayed call"); }
    engine::Routine Waiter() {
        // Suspends the routine started in Start, so its entry lands in the second frame's journal.
        co_await engine::NextFrame{};
        journal->push_back("routine");
    }

protected:
    void Start() override {
        journal->push_back("Start");
        StartRoutine(Waiter());
        // The method is looked up by name, so the test registers "Called" first. Even with a delay
        // of 0 it runs in the next frame, not in this one.
        Invoke("Called", 0);
    }
    void FixedUpdate() override {
        // Update raises the counter, and fixed steps come before it, so during the second frame
        // the counter still reads 1 here.
        if (frame == 1) journal->push_back("FixedUpdate");  // in the second frame, before its Update
    }
    void Update() override {
        if (++frame == 2) {
            journal->push_back("Update");
            GameObject& doomed = GameObject::Create("Doomed");
            // The journal is assigned after AddComponent returns, so notes made during that call
            // are lost. The object is destroyed at the end of the same frame, which leaves
            // OnDisable and OnDestroy as its entries.
            doomed.AddComponent<Probe>().journal = journal;
            engine::Destroy(doomed);
        }
    }
    void LateUpdate() override {
        if (frame == 2) journal->push_back("LateUpdate");
    }
};

class ApplicationTest : public EngineTest {};

TEST_F(ApplicationTest, OneFrameRunsItsStepsInOrder) {
    engine::MethodRegistry::Register<FrameProbe>().Method("Called", &FrameProbe::Called);
    GameObject::Create("Probe").AddComponent<FrameProbe>().journal = &journal;
    // Counts frames apart from the probe's own counter, which rises later in the frame. The first
    // early step raises it and the second reads it, so early steps have to run in the order they
    // were added.
    int frame = 0;
    Application::AddEarlyStep([&] { ++frame; });
    Application::AddEarlyStep([&] {
        if (frame == 2) journal.push_back("early step");
    });
    Application::AddLateStep([&] {
        if (frame == 2) journal.push_back("late step");
    });
    Application::SetDrawHook([&] {
        if (frame == 2) journal.push_back("draw");
    });

    // A frame of 0.02 s is as long as one fixed step, so the second frame holds a single
    // FixedUpdate.
    Frames(1, 0.02);
    EXPECT_EQ(journal, (std::vector<std::string>{"Start"}));
    journal.clear();
    Frames(1, 0.02);
    // The doomed object's entries come last: Destroy called in Update takes effect after the draw.
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early step", "routine", "delayed call", "FixedUpdate", "Update", "LateUpdate",
                                        "late step", "draw", "Doomed.OnDisable", "Doomed.OnDestroy"}));
}

TEST_F(ApplicationTest, FixedStepsFollowGameTimeAndAStallIsCapped) {
    auto& probe = GameObject::Create("Probe").AddComponent<Probe>();
    Frames(10, 0.05);  // 0.5 s of fixed steps of 0.02 s
    // 10 frames of 0.05 s make 0.5 s, and 0.5 / 0.02 gives 25 steps, although a single frame holds
    // two and a half.
    EXPECT_EQ(probe.fixedUpdates, 25);
    EXPECT_EQ(probe.updates, 10);
    EXPECT_EQ(Time::FrameCount(), 10);
    EXPECT_DOUBLE_EQ(Time::GameTime(), 0.5);

    Frames(1, 2.0);  // a stall: game time moves by the cap, real time by all of it
    EXPECT_DOUBLE_EQ(Time::DeltaTime(), Time::MaximumDeltaTime());
    EXPECT_DOUBLE_EQ(Time::UnscaledTime(), 2.5);
    // Uncapped, 2 s would add 100 steps; the capped frame adds 16, which cover 0.32 s.
    EXPECT_EQ(probe.fixedUpdates, 25 + 16);

    Time::SetTimeScale(0.5);
    Frames(4, 0.25);
    // Half speed turns a frame of 0.25 s into 0.125 s of game time. Unscaled time ignores the
    // scale: 2.5 + 4 * 0.25 = 3.5.
    EXPECT_DOUBLE_EQ(Time::DeltaTime(), 0.125);
    EXPECT_DOUBLE_EQ(Time::UnscaledDeltaTime(), 0.25);
    EXPECT_DOUBLE_EQ(Time::UnscaledTime(), 3.5);
    EXPECT_DOUBLE_EQ(Time::RealtimeSinceStartup(), 3.5);
}

struct Thrower : engine::Component {
    void Update() override { throw std::runtime_error("boom"); }
};

// The throwing object is created before the good one and the early step throws too, yet the good
// component must still be updated in both frames.
TEST_F(ApplicationTest, ErrorsAreLoggedAndTheFrameGoesOn) {
    GameObject::Create("Bad").AddComponent<Thrower>();
    auto& good = GameObject::Create("Good").AddComponent<Probe>();
    Application::AddEarlyStep([] { throw std::logic_error("step failed"); });
    Frames(2);
    EXPECT_EQ(good.updates, 2);
    EXPECT_TRUE(Logged("Update of"));
    EXPECT_TRUE(Logged("threw: boom"));
    EXPECT_TRUE(Logged("An early step threw: step failed"));
}

TEST_F(ApplicationTest, QuitEndsTheLoopAfterTheFrameAndTellsTheComponents) {
    Application::SetTargetFrameRate(0);
    auto& probe = GameObject::Create("Probe").AddComponent<Probe>();
    probe.journal = &journal;
    int frames = 0;
    Application::AddEarlyStep([&] {
        // Asked for in the third frame's early step, before that frame's Update; the three updates
        // counted below show that the frame was not cut short.
        if (++frames == 3) Application::RequestQuit();
    });
    EXPECT_EQ(Application::Run(), 0);
    EXPECT_EQ(frames, 3);
    // The frame that asked still ran to its end; then the object was told and destroyed.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "Probe.Update"), 3);
    EXPECT_EQ(journal.back(), "Probe.OnDestroy");
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Probe.OnApplicationQuit"), journal.end());
    // Run destroys the objects before it returns, so the lookup finds nothing.
    EXPECT_EQ(engine::SceneManager::FindObject("Probe"), nullptr);
}

TEST_F(ApplicationTest, TheLoopRecordsItsLongestFrameAndLogsTheRecordWhenItEnds) {
    Frames(2, 1.0);  // time between frames (the loop's sleep) is no part of a frame
    EXPECT_EQ(Application::FramesRun(), 2);
    EXPECT_EQ(Application::LongestFrameSeconds(), 0.0);

    Application::SetTargetFrameRate(0);
    int frames = 0;
    Application::AddEarlyStep([&] {
        ++frames;
        // Moving the clock inside an early step counts as work done by that frame, unlike the time
        // passed to Frames above.
        clock->Advance(frames == 2 ? 0.025 : 0.004);  // work inside the frame: 25 ms once
        if (frames == 4) Application::RequestQuit();
    });
    EXPECT_EQ(Application::Run(), 0);
    // The 2 frames run by Frames and the 4 run by Run share one counter.
    EXPECT_EQ(Application::FramesRun(), 6);
    EXPECT_NEAR(Application::LongestFrameSeconds(), 0.025, 1e-9);
    EXPECT_EQ(log.back(), "[Info | Application] frames: 6, longest frame: 25.00 ms");

    // Reset clears the record as well, so one test's frames do not count in the next.
    Application::Reset();
    EXPECT_EQ(Application::FramesRun(), 0);
    EXPECT_EQ(Application::LongestFrameSeconds(), 0.0);
}

TEST_F(ApplicationTest, CommandLineValuesAndModes) {
    Application::SetCommandLine(
        {"/bin/zarvo", "-kelMasterPort", "6000", "-nographics", "-kelMasterPort", "7000", "-kelSpawnCode"});
    EXPECT_EQ(Application::CommandLine().front(), "/bin/zarvo");
    EXPECT_EQ(Application::ArgumentValue("-kelMasterPort"), "6000");       // the first occurrence
    EXPECT_EQ(Application::ArgumentValue("-kelSpawnCode"), std::nullopt);  // last item: no value
    EXPECT_EQ(Application::ArgumentValue("-kelMasterIp"), std::nullopt);
    EXPECT_TRUE(Application::HasArgument("-nographics"));
    // An argument has to match as a whole; the beginning of one is not enough.
    EXPECT_FALSE(Application::HasArgument("-nographic"));
    EXPECT_TRUE(Application::IsHeadless());
    // -nographics makes the process headless but not batch, while -batchmode below gives both.
    EXPECT_FALSE(Application::IsBatchMode());

    Application::SetCommandLine({"zarvo", "-batchmode"});
    EXPECT_TRUE(Application::IsBatchMode());
    EXPECT_TRUE(Application::IsHeadless());
    // A new command line replaces the old one, so the modes set by earlier arguments are gone.
    Application::SetCommandLine({"zarvo"});
    EXPECT_FALSE(Application::IsHeadless());
}

}  // namespace
}  // namespace enginetest
