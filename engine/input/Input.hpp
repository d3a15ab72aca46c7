#pragma once
// The player's input as game code reads it during a frame: keys, the mouse, touches (with
// pinch and scroll), the axes "Horizontal" and "Vertical" (arrow keys or WASD) and the
// on-screen joystick's axis "Joystick", and typed text with the input method's
// composition (so that Korean can be typed).
//
// Fed by the window's events (the SDL back end) or by tests through the Feed calls;
// BeginFrame, run by the frame loop before the events of a frame are delivered, ends the
// previous frame's "down", "up", scroll, pinch and text. The first touch also drives the
// pointer (mouse button 0), as on a phone. Screen points are pixels, y down. Main thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"

namespace engine {

// Printable keys carry their lower-case ASCII code, as SDL's key codes do.
enum class Key : int {
    Unknown = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Num0 = '0',
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Right = 1000,
    Left,
    Down,
    Up,
    Home,
    End,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    F1,
    F2,
    F3,
    F4,
    KeypadEnter,
};

// The key of a name: a letter or digit ("I", "i", "7"), or a name such as "Tab",
// "Escape", "Space", "Return", "Backspace", "Delete", the arrows "Left", "Right", "Up",
// "Down", "Home", "End", "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "F1" to "F4", "KeypadEnter".
// None for any other name.
std::optional<Key> KeyNamed(std::string_view name);

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    static bool AnyKeyDown();

    static Vector2 MousePosition();
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    // Wheel or two-finger scroll of this frame (y positive away from the user).
    static Vector2 ScrollDelta();

    static int TouchCount();
    static const Touch& GetTouch(int index);  // index below TouchCount
    // Change of the distance between the first two touches during this frame, in pixels
    // (positive when they move apart).
    static float PinchDelta();

    // -1, 0 or 1 for "Horizontal" and "Vertical"; the joystick's x and y for "Joystick X"
    // and "Joystick Y"; 0 for unknown names.
    static float GetAxisRaw(std::string_view axis);
    // The on-screen joystick's axis "Joystick", each component -1..1.
    static Vector2 JoystickAxis();
    static void SetJoystickAxis(Vector2 value);  // clamped to the unit circle

    // Text committed this frame, and the input method's current composition.
    static const std::string& InputString();
    static const std::string& CompositionString();

    static void BeginFrame();
    static void FeedKey(Key key, bool down);
    static void FeedMouseMove(Vector2 position);
    static void FeedMouseButton(int button, bool down);
    static void FeedScroll(Vector2 delta);
    static void FeedTouch(int fingerId, TouchPhase phase, Vector2 position);
    static void FeedText(std::string_view utf8);
    static void FeedComposition(std::string_view utf8);
    // No keys, buttons, touches or text; the pointer at (0, 0). For tests.
    static void Reset();
};

}  // namespace engine
