/*
 * Keeps one process-wide input state that the Feed calls write and the getters read, so game code
 * polls and needs no event handlers. Held keys, held buttons, the pointer, the joystick and the
 * composition last from frame to frame. Key and button edges, scroll, pinch and typed text build
 * up between two BeginFrame calls and are then wiped. Touches pass through FeedTouch, which also
 * turns them into pinch, scroll and mouse input, so code written for a mouse works on a touch
 * screen.
 */
#include "engine/input/Input.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace engine {
namespace {

constexpr int kButtons = 5;

struct State {
    // A key pressed and released between two BeginFrame calls ends up in both down and up although
    // held no longer has it, so a quick tap is not lost.
    std::set<int> held, down, up;
    Vector2 mouse;
    bool buttons[kButtons] = {};
    bool buttonsDown[kButtons] = {};
    bool buttonsUp[kButtons] = {};
    Vector2 scroll;
    std::vector<Touch> touches;
    float pinch = 0;
    Vector2 joystick;
    std::string text, composition;
};

// Built on first use, so a call made while other static objects are being constructed still finds
// a ready state.
State& S() {
    static State s;
    return s;
}

bool ValidButton(int b) { return b >= 0 && b < kButtons; }

float TouchSpan(const std::vector<Touch>& t) {
    if (t.size() < 2) return 0;
    return (t[0].position - t[1].position).Magnitude();
}

}  // namespace

bool Input::GetKey(Key key) { return S().held.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyDown(Key key) { return S().down.count(static_cast<int>(key)) > 0; }
bool Input::GetKeyUp(Key key) { return S().up.count(static_cast<int>(key)) > 0; }
bool Input::AnyKeyDown() { return !S().down.empty(); }

Vector2 Input::MousePosition() { return S().mouse; }
bool Input::GetMouseButton(int b) { return ValidButton(b) && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && S().buttonsUp[b]; }
Vector2 Input::ScrollDelta() { return S().scroll; }

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
// A negative index turns into a huge one, so at() throws std::out_of_range for it as for any index
// past the end. The reference holds only until the list changes in FeedTouch, BeginFrame or Reset.
const Touch& Input::GetTouch(int index) { return S().touches.at(static_cast<std::size_t>(index)); }
float Input::PinchDelta() { return S().pinch; }

float Input::GetAxisRaw(std::string_view axis) {
    // Either key of a side counts once and opposite sides cancel: Right with D gives 1, Right with
    // A gives 0.
    auto pair = [](Key plus, Key plusAlt, Key minus, Key minusAlt) {
        float v = 0;
        if (GetKey(plus) || GetKey(plusAlt)) v += 1;
        if (GetKey(minus) || GetKey(minusAlt)) v -= 1;
        return v;
    };
    if (axis == "Horizontal") return pair(Key::Right, Key::D, Key::Left, Key::A);
    if (axis == "Vertical") return pair(Key::Up, Key::W, Key::Down, Key::S);
    if (axis == "Joystick X") return S().joystick.x;
    if (axis == "Joystick Y") return S().joystick.y;
    return 0;
}

Vector2 Input::JoystickAxis() { return S().joystick; }
void Input::SetJoystickAxis(Vector2 v) {
    const float m = v.Magnitude();
    // Only vectors longer than 1 are scaled, so (3, 4) of length 5 becomes (0.6, 0.8), and a zero
    // vector is never divided by its length.
    S().joystick = m > 1 ? v * (1 / m) : v;
}

const std::string& Input::InputString() { return S().text; }
const std::string& Input::CompositionString() { return S().composition; }

void Input::BeginFrame() {
    auto& s = S();
    s.down.clear();
    s.up.clear();
    std::fill(std::begin(s.buttonsDown), std::end(s.buttonsDown), false);
    std::fill(std::begin(s.buttonsUp), std::end(s.buttonsUp), false);
    s.scroll = {};
    s.pinch = 0;
    s.text.clear();
    auto& t = s.touches;
    // An ended touch stays listed until here, so the frame in which it ended can still see its
    // Ended phase.
    t.erase(std::remove_if(t.begin(), t.end(), [](const Touch& x) { return x.phase == TouchPhase::Ended; }), t.end());
    for (auto& x : t) {
        x.phase = TouchPhase::Stationary;
        x.deltaPosition = {};
    }
}

void Input::FeedKey(Key key, bool down) {
    auto& s = S();
    const int k = static_cast<int>(key);
    if (down) {
        // A repeated press of a held key inserts nothing, so key repeat gives no further "down".
        // Likewise, releasing a key that is not held gives no "up".
        if (s.held.insert(k).second) s.down.insert(k);
    } else if (s.held.erase(k)) {
        s.up.insert(k);
    }
}

void Input::FeedMouseMove(Vector2 position) { S().mouse = position; }

void Input::FeedMouseButton(int b, bool down) {
    if (!ValidButton(b)) return;
    auto& s = S();
    if (s.buttons[b] == down) return;
    s.buttons[b] = down;
    (down ? s.buttonsDown : s.buttonsUp)[b] = true;
}

void Input::FeedScroll(Vector2 delta) { S().scroll += delta; }

void Input::FeedTouch(int fingerId, TouchPhase phase, Vector2 position) {
    auto& s = S();
    const float before = TouchSpan(s.touches);
    auto it = std::find_if(s.touches.begin(), s.touches.end(), [&](const Touch& t) { return t.fingerId == fingerId; });
    Vector2 step;
    if (it == s.touches.end()) {
        if (phase == TouchPhase::Ended) return;
        s.touches.push_back({fingerId, position, {}, TouchPhase::Began});
        // push_back may move the whole vector, so the iterator is taken afresh.
        it = s.touches.end() - 1;
    } else {
        step = position - it->position;
        // Several moves in one frame add up; BeginFrame sets the sum back to zero.
        it->deltaPosition += step;
        it->position = position;
        if (phase != TouchPhase::Began)
            it->phase = phase;
        else if (it->phase != TouchPhase::Began)
            it->phase = TouchPhase::Moved;
    }
    const bool first = it == s.touches.begin();
    // Only moves count: a second finger landing would otherwise take the span from 0 to the full
    // distance and look like a huge pinch. Fingers going from 100 to 130 pixels apart add 30.
    if (s.touches.size() >= 2 && phase == TouchPhase::Moved) {
        s.pinch += TouchSpan(s.touches) - before;
        // Two fingers scroll by half of each finger's step: both moving together scroll by
        // the full step (screen y down, scroll y up).
        s.scroll += Vector2{step.x, -step.y} * 0.5f;
    }
    if (first) {
        s.mouse = position;
        // Every phase but Ended asks for a pressed button; FeedMouseButton ignores the repeats, so
        // a drag yields a single "down".
        FeedMouseButton(0, phase != TouchPhase::Ended);
    }
}

void Input::FeedText(std::string_view utf8) {
    S().text += utf8;
    // Committed text replaces what was being composed, so the composition must not linger beside
    // it.
    S().composition.clear();
}
void Input::FeedComposition(std::string_view utf8) { S().composition = std::string(utf8); }

void Input::Reset() { S() = State{}; }

namespace {

struct NamedKey {
    std::string_view name;
    Key key;
};

constexpr NamedKey kKeys[] = {
    {"Tab", Key::Tab},
    {"Return", Key::Return},
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"Home", Key::Home},
    {"End", Key::End},
    {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift},
    {"LeftCtrl", Key::LeftCtrl},
    {"RightCtrl", Key::RightCtrl},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"KeypadEnter", Key::KeypadEnter},
};

}  // namespace

std::optional<Key> KeyNamed(std::string_view name) {
    if (name.size() == 1) {
        char c = name[0];
        // The letter enumerators have lower-case codes, so "I" must become 'i' before the cast.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return static_cast<Key>(c);
    }
    // These names match by exact case: "tab" finds nothing.
    for (const auto& k : kKeys)
        if (k.name == name) return k.key;
    return std::nullopt;
}

}  // namespace engine
