// Input as a frame sees it: keys down, held and up; touches with pinch and two-finger
// scroll; the first touch as the pointer; the axes.
#include "engine/input/Input.hpp"

#include <gtest/gtest.h>

namespace enginetest {
namespace {

using engine::Input;
using engine::Key;
using engine::TouchPhase;

// Input keeps its state in statics shared by the whole process, so a key or touch left over from
// one test would show up in the next without these resets.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override { Input::Reset(); }
    void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, KeysAreDownForOneFrameHeldUntilReleasedThenUpForOneFrame) {
    Input::BeginFrame();
    Input::FeedKey(Key::D, true);
    Input::FeedKey(Key::D, true);  // a repeat is no second press
    EXPECT_TRUE(Input::GetKeyDown(Key::D));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1);
    // A new frame clears the down mark but not the held state.
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyDown(Key::D));
    EXPECT_TRUE(Input::GetKey(Key::D));
    Input::FeedKey(Key::Left, true);
    // D counts +1 and Left -1, so together they give 0, and releasing D leaves -1.
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0) << "both directions cancel";
    Input::FeedKey(Key::D, false);
    EXPECT_TRUE(Input::GetKeyUp(Key::D));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1);
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetKeyUp(Key::D));
    EXPECT_EQ(Input::GetAxisRaw("Unknown axis"), 0);
}

TEST_F(InputTest, TwoFingersPinchAndScrollAndTheFirstDrivesThePointer) {
    Input::BeginFrame();
    Input::FeedTouch(1, TouchPhase::Began, {100, 100});
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), (engine::Vector2{100, 100}));
    Input::FeedTouch(2, TouchPhase::Began, {200, 100});
    Input::BeginFrame();
    Input::FeedTouch(2, TouchPhase::Moved, {240, 100});  // apart by 40
    // The fingers' distance grows from 100 to 140.
    EXPECT_FLOAT_EQ(Input::PinchDelta(), 40);
    Input::BeginFrame();
    Input::FeedTouch(1, TouchPhase::Moved, {100, 80});
    Input::FeedTouch(2, TouchPhase::Moved, {240, 80});  // both up by 20 pixels
    // Scrolling has the opposite sign of the touch's movement: y falls from 100 to 80, a delta of
    // -20, and the scroll is +20.
    EXPECT_FLOAT_EQ(Input::ScrollDelta().y, 20);
    // After the first feed the distance is about 141.4, after the second 140 again, so the pinch
    // has to be the net change over the frame.
    EXPECT_NEAR(Input::PinchDelta(), 0, 1e-3);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (engine::Vector2{0, -20}));
    Input::BeginFrame();
    Input::FeedTouch(1, TouchPhase::Ended, {100, 80});
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    Input::BeginFrame();
    // The ended touch is gone by the next frame; finger 2 remains.
    EXPECT_EQ(Input::TouchCount(), 1);
    Input::SetJoystickAxis({3, 4});
    // {3, 4} has length 5 and is scaled down to length 1.
    EXPECT_FLOAT_EQ(Input::JoystickAxis().x, 0.6f);
    EXPECT_FLOAT_EQ(Input::GetAxisRaw("Joystick Y"), 0.8f);
}

}  // namespace
}  // namespace enginetest
