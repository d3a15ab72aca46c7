#pragma once
// The scripted UI driver: replays a person's input from a text file and writes
// screenshots, for tests and for people who report faults. Started with
// `-kelUiScript FILE` (screenshots into `-kelShots DIR`, the current folder without it).
//
// It feeds engine/input exactly as the window does (it runs right after the window's
// events each frame, before the widgets read the pointer), so everything it does a
// person could do with the keyboard and the mouse; it never touches game state. While it
// runs, the pointer stays where the script put it, whatever the window system reports.
//
// Script format: one step per line, '#' starts a comment, words are separated by spaces
// and a text with spaces is written in double quotes (\" and \\ inside). Steps run in
// order. Every frame the script runs steps until one holds it or it has given the
// frame's input: each input step (key, move, down, up, click, text) is the input of one
// frame, and press and click release in the frame after, so a click and the text typed
// after it never fall into the same frame. The steps:
//   wait SECONDS          hold for SECONDS of the application's unscaled clock
//   frames N              hold for N frames
//   key down|up|press KEY a key (press: down now, up the next frame). KEY is a letter or
//                         digit, or Tab, Return, Escape, Space, Backspace, Delete, Left,
//                         Right, Up, Down, Home, End, LeftShift, RightShift, LeftCtrl,
//                         RightCtrl, F1..F4, KeypadEnter
//   move POINT            the pointer to POINT
//   down [BUTTON] / up [BUTTON]   a pointer button (0 left, the default; 1 right; 2 middle)
//   click POINT [BUTTON]  move, down now, up the next frame
//   text "TEXT"           text typed (UTF-8), as the input method commits it
//   shot NAME             the next drawn frame into DIR/NAME.png, and what it shows into
//                         DIR/NAME.txt: a line "path<TAB>kind<TAB>text" per shown label,
//                         input field (password fields masked) and button ("on"/"off"),
//                         and "path<TAB>world<TAB>text<TAB>x,y" per world text on screen
//   until TARGET [SECONDS]  hold until a shown widget's text contains TARGET, or (with
//                         @NAME) until the object NAME is shown; fails after SECONDS
//                         (10 by default)
//   until @NAME shows "TEXT" [SECONDS]  hold until a shown object NAME has a shown
//                         label, on it or below it, whose text contains TEXT
//   until @NAME on [SECONDS]  hold until a shown object NAME is a button that takes clicks
//   until not ...         the same forms, holding until they no longer hold
//   quit                  ends the application
// POINT is "X Y" in window pixels (origin top left, y down) or "@NAME": the centre of the
// shown widget object NAME, else the screen point of the world object NAME (one with an
// enabled renderer, itself or below it, inside the screen); when a widget covers that
// point, the pointer goes to a part of the object's sprite that none covers, as a
// person clicks what they see. "@NAME option TEXT" and
// "@NAME index N" are the centre of an option of the shown drop-down NAME, the one whose
// text is TEXT or the one at N (from 0); its list must be open (a click on it opens it). NAME is an object's name, or
// names along its path ending with its own ("LoginUi/Button": a Button somewhere below a
// LoginUi). NAME of a shot is letters, digits, '-', '_' and '.'.
//
// A script that does not parse stops the start (Install throws, naming the line). A step
// that cannot be done (an object not shown, a time-out, a shot not written) logs the line
// and the reason, stops the script, marks it failed and ends the application; the entry
// point then exits with 1. Main thread only.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "engine/input/Input.hpp"

namespace engine {

struct UiScriptStep {
    enum class Kind { Wait, Frames, KeyDown, KeyUp, KeyPress, Move, Down, Up, Click, Text, Shot, Until, Quit };
    Kind kind = Kind::Wait;
    int line = 0;
    double seconds = 0;   // Wait, Until
    int count = 0;        // Frames
    Key key = Key::Unknown;
    Vector2 point;        // Move, Click without a target
    std::string target;   // Move, Click, Until: an object name (after '@'), else empty
    std::string option;   // Move, Click on a drop-down's option: its text, or empty
    int optionIndex = -1; // Move, Click on a drop-down's option: its index, or -1
    int button = 0;       // Down, Up, Click
    std::string text;     // Text, Shot (the name), Until (the text, below `target` when set)
    bool gone = false;    // Until: until the condition no longer holds
    bool clickable = false;  // Until: the target is a button that takes clicks
};

class UiScript {
public:
    // The steps of a script, or none with "line N: reason" in `error`.
    static std::optional<std::vector<UiScriptStep>> Parse(std::string_view source, std::string& error);

    // With -kelUiScript: reads and parses the file and installs it. Throws
    // std::runtime_error when it cannot be read or parsed.
    static void InstallFromCommandLine();
    // Runs `steps` from the next frame on, writing screenshots into `shotsFolder`.
    static void Install(std::vector<UiScriptStep> steps, std::string shotsFolder);

    static bool Running();
    static bool Failed();
    // Back to no script. For tests.
    static void Reset();
};

}  // namespace engine
