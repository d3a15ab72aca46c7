// Safe routines keep a routine's error instead of losing it, hand the result over, and the
// auto-enabler activates the objects a scene lists.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/hub/RegisterFrameworkComponents.hpp"
#include "framework/loop/QzAutoEnabler.hpp"
#include "framework/loop/SafeRoutine.hpp"
#include "framework/loop/SafeRoutineRunner.hpp"

namespace zarvo {
namespace {

// An empty component, needed only because a routine has to be started on some owner.
class Owner : public engine::Component {};

// Suspends before it throws, so the error comes up in a later frame, when the caller that started
// the routine has long returned and could not catch it.
engine::Routine FailAfter(double seconds) {
    co_await engine::WaitSeconds{seconds};
    throw std::runtime_error("boom");
}

// The reference is kept across the suspension, so the safe routine must live until the result is
// set.
engine::Routine Answer(SafeRoutine<int>& safe) {
    co_await engine::NextFrame{};
    safe.SetResult(42);
}

// The manual clock makes time pass only in RunFrames, so frame counts translate exactly into
// seconds. Resetting on both sides keeps objects and routines of one test out of the next.
class SafeRoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        owner = &engine::GameObject::Create("Owner").AddComponent<Owner>();
    }
    void TearDown() override { engine::Application::Reset(); }
    Owner* owner = nullptr;
};

TEST_F(SafeRoutineTest, AnErrorIsKeptAndRaisedAgainByValue) {
    auto safe = SafeRoutineExt::StartSafeRoutine(*owner, FailAfter(1.0));
    // 30 frames are 0.5 s, short of the 1 s wait; 40 more make about 1.17 s, by which time the
    // routine has thrown.
    engine::Application::RunFrames(30, 1.0 / 60);
    EXPECT_FALSE(safe->IsDone());
    engine::Application::RunFrames(40, 1.0 / 60);
    ASSERT_TRUE(safe->IsDone());
    ASSERT_TRUE(safe->Exception());
    // The kept exception is thrown again with its own type, in place of a value.
    EXPECT_THROW(safe->Value(), std::runtime_error);
}

TEST_F(SafeRoutineTest, TheResultIsHandedOver) {
    // A routine with a result is passed as a function, because it needs the SafeRoutine that is
    // created inside this call to store its result in.
    auto safe = SafeRoutineExt::StartSafeRoutine<int>(*owner, [](SafeRoutine<int>& s) { return Answer(s); });
    engine::Application::RunFrames(3, 1.0 / 60);
    ASSERT_TRUE(safe->IsDone());
    EXPECT_FALSE(safe->Exception());
    EXPECT_EQ(safe->Value(), 42);
}

TEST_F(SafeRoutineTest, WaitOrExceptionRaisesInTheAwaitingRoutine) {
    bool caught = false;
    // A static function with a pointer parameter, not a capturing lambda: a coroutine copies its
    // parameters into its frame, while captures stay in the lambda object and could be gone when
    // it resumes.
    struct Probe {
        static engine::Routine Run(bool* caught) {
            try {
                co_await SafeRoutineExt::WaitOrException(FailAfter(0.1));
            } catch (const std::runtime_error&) {
                *caught = true;
            }
        }
    };
    owner->StartRoutine(Probe::Run(&caught));
    engine::Application::RunFrames(20, 1.0 / 60);
    EXPECT_TRUE(caught);
}

TEST_F(SafeRoutineTest, RunnersReportTheErrorOrNone) {
    int calls = 0;
    // `passed` starts as a non-null pointer, so that finding it empty at the end proves the
    // callback was called with no error.
    std::exception_ptr failed, passed = std::make_exception_ptr(1);
    SafeRoutineRunner::WaitAndCatchException(FailAfter(0.1), [&](std::exception_ptr e) { failed = e, ++calls; });
    // The lambda captures nothing, so the routine may outlive it, and it ends normally after one
    // frame.
    SafeRoutineRunner::WaitAndCatchException([](int) -> engine::Routine { co_await engine::NextFrame{}; }(0),
                                             [&](std::exception_ptr e) { passed = e, ++calls; }, true);
    engine::Application::RunFrames(20, 1.0 / 60);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(passed);
    EXPECT_EQ(&SafeRoutineRunner::PermanentRunner(), &SafeRoutineRunner::PermanentRunner());
}

TEST_F(SafeRoutineTest, AutoEnablerActivatesTheListedObjects) {
    // The scene text names the component only as a string, so its type has to be registered before
    // the load.
    RegisterFrameworkComponents();
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("Auto", R"({"objects": [
        {"name": "Hidden", "active": false},
        {"name": "Enabler", "components": [{"type": "QzAutoEnabler", "fields": {"Objects": ["Hidden"]}}]}]})",
                                                        &error))
        << error;
    auto* hidden = engine::SceneManager::FindObject("Hidden");
    ASSERT_NE(hidden, nullptr);
    // No frame is run between the load and this check: the object must be active as soon as the
    // scene is loaded.
    EXPECT_TRUE(hidden->ActiveSelf());
}

}  // namespace
}  // namespace zarvo
