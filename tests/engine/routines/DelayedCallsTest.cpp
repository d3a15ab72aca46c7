// Delayed and repeated calls by name on a component, on the manual clock.
#include <stdexcept>

#include "engine/core/GameObject.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/time/Time.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::MethodRegistry;

struct Caller : engine::Component {
    std::vector<std::int64_t> pings;  // the frames of the calls
    int fails = 0;
    void Ping() { pings.push_back(engine::Time::FrameCount()); }
    void Fail() {
        ++fails;
        throw std::runtime_error("no target");
    }
    void WithArgument(int) {}
};

class DelayedCallsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        MethodRegistry::Register<Caller>()
            .Method("Ping", &Caller::Ping)
            .Method("Fail", &Caller::Fail)
            .Method("WithArgument", &Caller::WithArgument);
    }
    Caller& NewCaller() { return GameObject::Create("Caller").AddComponent<Caller>(); }
};

TEST_F(DelayedCallsTest, DelayedAndRepeatedCallsRunOnTheirFrames) {
    Caller& c = NewCaller();
    EXPECT_TRUE(c.Invoke("Ping", 1.0));
    EXPECT_TRUE(c.IsInvoking("Ping"));
    Frames(6);  // 0.25 s each
    EXPECT_EQ(c.pings, (std::vector<std::int64_t>{4}));
    EXPECT_FALSE(c.IsInvoking());

    c.pings.clear();
    EXPECT_TRUE(c.InvokeRepeating("Ping", 0.5, 0.75));
    Frames(8);  // now frame 14; due at 2.0, 2.75, 3.5
    EXPECT_EQ(c.pings, (std::vector<std::int64_t>{8, 11, 14}));
    c.CancelInvoke("Ping");
    Frames(8);
    EXPECT_EQ(c.pings.size(), 3u);

    // A zero delay means the next frame; disabling the component does not stop the call.
    c.Invoke("Ping", 0);
    c.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(c.pings.size(), 4u);
}

TEST_F(DelayedCallsTest, DestructionAndErrors) {
    Caller& c = NewCaller();
    c.InvokeRepeating("Ping", 0, 0.25);
    c.InvokeRepeating("Fail", 0, 0.25);
    Frames(3);
    EXPECT_EQ(c.fails, 3);  // an error is logged and the repetition goes on
    EXPECT_TRUE(Logged("Invoked method"));
    EXPECT_TRUE(Logged("threw: no target"));

    Caller& other = NewCaller();
    other.Invoke("Ping", 0.5);
    engine::Destroy(other.Owner());
    Frames(4);  // no call on a destroyed component (ASan would see one)

    EXPECT_FALSE(c.Invoke("Pong", 1));
    EXPECT_FALSE(c.Invoke("WithArgument", 1));
    EXPECT_FALSE(c.InvokeRepeating("Ping", 1, 0));
    EXPECT_TRUE(Logged("Caller.Pong"));
    EXPECT_TRUE(Logged("repeat interval must be positive"));
}

}  // namespace
}  // namespace enginetest
