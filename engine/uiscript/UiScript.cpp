/*
 * Turns a text script into steps and plays them back as keyboard, pointer and text input. Parse
 * splits each line into words and fills one UiScriptStep from them; Install puts the steps into
 * the single Player and registers Play as a frame step. Play settles pending releases and holds
 * first, then hands steps to Run, which resolves names to screen points, feeds Input, or starts a
 * hold, a capture or a quit. Fail ends a script early by moving the Player's index to the end. A
 * generation number tells a registered frame step whether its script is still the installed one.
 */
#include "engine/uiscript/UiScript.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/app/Application.hpp"
#include "engine/base/EngineLog.hpp"
#include "engine/base/Utf8.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/time/Time.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {
namespace {

using Kind = UiScriptStep::Kind;

constexpr double kDefaultUntilSeconds = 10;

// Words of a line: separated by spaces, a double-quoted word may hold spaces and the
// escapes \" and \\. A '#' outside quotes ends the line.
bool Words(std::string_view line, std::vector<std::string>& out, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // A backslash before any other character is kept as it stands: "a\n" in a script
                // gives the three characters a, backslash and n, not a line break.
                if (d == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += d;
                }
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
            // An empty pair of quotes yields an empty word, so the parsers below have to check for
            // empty words themselves.
            out.push_back(std::move(word));
        } else {
            // An unquoted word runs to the next blank, so a '#' or a quote in its middle belongs
            // to it: a#b is one word, while a #b is one word and a comment.
            const std::size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            out.emplace_back(line.substr(start, i - start));
        }
    }
    return true;
}

// The whole word has to be the number: "12x" stops at the x, before the end, and is refused. For
// floating-point types from_chars also reads "inf" and "nan", which is why callers that need a
// real duration test for them.
template <class T>
bool Number(const std::string& word, T& out) {
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The name is joined to the screenshot folder and given an extension, so path separators are
// refused, as are the two names that mean a folder.
bool ShotName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
              c == '.'))
            return false;
    return true;
}

// Reads a POINT ("X Y", "@NAME", "@NAME option TEXT" or "@NAME index N") from
// words[at...]; returns the words used, 0 on error.
std::size_t Point(const std::vector<std::string>& w, std::size_t at, UiScriptStep& step, std::string& error) {
    // A lone '@' has no name behind it and falls through to the coordinate form, which reports the
    // error.
    if (at < w.size() && w[at].size() > 1 && w[at][0] == '@') {
        step.target = w[at].substr(1);
        // Words that are not an option or index belong to the caller: in click @Ok 1 the point
        // uses one word and the 1 is read as the button.
        if (at + 1 >= w.size() || (w[at + 1] != "option" && w[at + 1] != "index")) return 1;
        if (at + 2 >= w.size()) {
            error = "expected a text after 'option' or a number after 'index'";
            return 0;
        }
        if (w[at + 1] == "option") {
            step.option = w[at + 2];
            if (!step.option.empty()) return 3;
            error = "expected a text after 'option'";
            return 0;
        }
        // Negative numbers are refused because -1 in optionIndex means that no index was given.
        if (Number(w[at + 2], step.optionIndex) && step.optionIndex >= 0) return 3;
        error = "expected an option number from 0 after 'index'";
        return 0;
    }
    if (at + 1 < w.size() && Number(w[at], step.point.x) && Number(w[at + 1], step.point.y)) return 2;
    error = "expected a point: X Y or @NAME";
    return 0;
}

// Reads an optional button at `at`, which has to be the last word. For click 10 20 1 the point
// used two words, so `at` is 3 and the button is 1. With no word there, the step keeps its default
// of 0.
bool Button(const std::vector<std::string>& w, std::size_t at, UiScriptStep& step, std::string& error) {
    if (at >= w.size()) return true;
    if (at + 1 == w.size() && Number(w[at], step.button) && step.button >= 0 && step.button <= 2) return true;
    error = "expected a button 0, 1 or 2";
    return false;
}

// Fills the step from the words of one line, or returns false with the reason in `error`. The list
// must not be empty, since the verb is read at once; Parse skips lines without words.
bool ParseLine(const std::vector<std::string>& w, UiScriptStep& step, std::string& error) {
    const std::string& verb = w[0];
    auto count = [&](std::size_t min, std::size_t max) {
        if (w.size() >= min && w.size() <= max) return true;
        error = "wrong number of words for '" + verb + "'";
        return false;
    };
    if (verb == "wait") {
        step.kind = Kind::Wait;
        if (!count(2, 2)) return false;
        // The negated comparison refuses NaN and the last test refuses infinity, which would hold
        // the script for ever.
        if (!Number(w[1], step.seconds) || !(step.seconds >= 0) || !std::isfinite(step.seconds)) {
            error = "expected seconds";
            return false;
        }
        return true;
    }
    if (verb == "frames") {
        step.kind = Kind::Frames;
        if (!count(2, 2)) return false;
        if (!Number(w[1], step.count) || step.count < 0) {
            error = "expected a frame count";
            return false;
        }
        return true;
    }
    if (verb == "key") {
        if (!count(3, 3)) return false;
        if (w[1] == "down")
            step.kind = Kind::KeyDown;
        else if (w[1] == "up")
            step.kind = Kind::KeyUp;
        else if (w[1] == "press")
            step.kind = Kind::KeyPress;
        else {
            error = "expected down, up or press";
            return false;
        }
        auto key = KeyNamed(w[2]);
        if (!key) {
            error = "unknown key '" + w[2] + "'";
            return false;
        }
        step.key = *key;
        return true;
    }
    if (verb == "move" || verb == "click") {
        step.kind = verb == "move" ? Kind::Move : Kind::Click;
        const std::size_t used = Point(w, 1, step, error);
        if (!used) return false;
        // A move takes no button, so extra words are refused here. The Button call below then
        // finds nothing left to read and returns true for a move.
        if (step.kind == Kind::Move && w.size() != 1 + used) {
            error = "wrong number of words for 'move'";
            return false;
        }
        return Button(w, 1 + used, step, error);
    }
    if (verb == "down" || verb == "up") {
        step.kind = verb == "down" ? Kind::Down : Kind::Up;
        return count(1, 2) && Button(w, 1, step, error);
    }
    if (verb == "text") {
        step.kind = Kind::Text;
        if (!count(2, 2)) return false;
        step.text = w[1];
        return true;
    }
    if (verb == "shot") {
        step.kind = Kind::Shot;
        if (!count(2, 2)) return false;
        if (!ShotName(w[1])) {
            error = "a shot name is letters, digits, '-', '_' and '.'";
            return false;
        }
        step.text = w[1];
        return true;
    }
    if (verb == "until") {
        step.kind = Kind::Until;
        // "until not TARGET": until it is no longer shown.
        std::size_t at = w.size() > 2 && w[1] == "not" ? 2 : 1;
        // The word not counts as a negation only when something follows it; a plain until not
        // waits for the text "not". In until not @Busy 5 the target is at index 2 and the seconds
        // at index 3.
        step.gone = at == 2;
        if (w.size() < at + 1) {
            error = "wrong number of words for 'until'";
            return false;
        }
        if (w[at].size() > 1 && w[at][0] == '@')
            step.target = w[at].substr(1);
        else
            step.text = w[at];
        // Reached with an empty quoted word. An empty text would be found in the first shown
        // label, whatever it says.
        if (step.text.empty() && step.target.empty()) {
            error = "expected a text or @NAME";
            return false;
        }
        // "@NAME shows TEXT" and "@NAME on": a condition on the named object.
        if (!step.target.empty() && at + 1 < w.size() && (w[at + 1] == "shows" || w[at + 1] == "on")) {
            // Each form moves `at` to the last word of its condition, so the optional seconds are
            // at at + 1 in all of them. For until @Hp shows "10" 3, `at` goes from 1 to 3 and the
            // seconds are word 4.
            if (w[at + 1] == "on") {
                step.clickable = true;
                at += 1;
            } else if (at + 2 < w.size() && !w[at + 2].empty()) {
                step.text = w[at + 2];
                at += 2;
            } else {
                error = "expected a text after 'shows'";
                return false;
            }
        }
        if (w.size() > at + 2) {
            error = "wrong number of words for 'until'";
            return false;
        }
        // Set before the optional number is read, so that a line without one keeps the default.
        step.seconds = kDefaultUntilSeconds;
        if (w.size() == at + 2 &&
            (!Number(w[at + 1], step.seconds) || !(step.seconds >= 0) || !std::isfinite(step.seconds))) {
            error = "expected seconds";
            return false;
        }
        return true;
    }
    if (verb == "quit") {
        step.kind = Kind::Quit;
        return count(1, 1);
    }
    error = "unknown step '" + verb + "'";
    return false;
}

// ---- playing ----

bool Shown(const GameObject& o) {
    // The walk goes from the object up to its root. Any disabled canvas on the way hides it, and
    // so does an enabled group with an alpha of 0 or less. An object with no canvas on itself or
    // above it does not count as shown here; world objects are judged by WorldPoint.
    if (!o.ActiveInHierarchy()) return false;
    bool inCanvas = false;
    for (const GameObject* p = &o; p; p = p->Parent()) {
        if (auto* group = p->GetComponent<CanvasGroup>(); group && group->Enabled() && group->alpha <= 0) return false;
        if (auto* canvas = p->GetComponent<Canvas>()) {
            if (!canvas->Enabled()) return false;
            inCanvas = true;
        }
    }
    return inCanvas;
}

std::string PathOf(const GameObject& o) {
    std::string path = o.Name();
    // Each parent is put in front, so the path reads from the root down, as in
    // LoginUi/Panel/Button.
    for (const GameObject* p = o.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

// Whether `target` names the object: its name, or names along its path ending with its
// own ("LoginUi/Button": a Button somewhere below a LoginUi).
bool Names(const GameObject& o, std::string_view target) {
    std::size_t slash = target.rfind('/');
    if (o.Name() != target.substr(slash == std::string_view::npos ? 0 : slash + 1)) return false;
    const GameObject* above = o.Parent();
    // The remaining names are matched from right to left while climbing, and objects between them
    // may be skipped: LoginUi/Button matches LoginUi/Panel/Button. Taking the nearest match each
    // time is enough, as it leaves the most ancestors for the names still to come.
    while (slash != std::string_view::npos) {
        target = target.substr(0, slash);
        slash = target.rfind('/');
        const std::string_view part = target.substr(slash == std::string_view::npos ? 0 : slash + 1);
        while (above && above->Name() != part) above = above->Parent();
        if (!above) return false;
        above = above->Parent();
    }
    return true;
}

// The left and top edges are inside and the right and bottom ones outside: on a screen 800 wide, x
// may be 0 but not 800.
bool OnScreen(Vector2 p) { return p.x >= 0 && p.y >= 0 && p.x < Screen::Width() && p.y < Screen::Height(); }

// The screen point of a world object: the main camera's view of its position, when the
// object is active, has an enabled renderer and lies inside the screen.
std::optional<Vector2> WorldPoint(const GameObject& o) {
    Camera* camera = Camera::Main();
    if (!camera || !o.ActiveInHierarchy()) return std::nullopt;
    // Only the one renderer this call returns is tested; if it is disabled, the object counts as
    // not shown.
    const Renderer* drawn = o.GetComponentInChildren<Renderer>();
    if (!drawn || !drawn->Enabled()) return std::nullopt;
    const Vector2 p = camera->WorldToScreenPoint(o.Position());
    if (!OnScreen(p)) return std::nullopt;
    return p;
}

// The shown widget objects `target` names.
std::vector<RectTransform*> ShownWidgets(const std::string& target) {
    std::vector<RectTransform*> found;
    for (RectTransform* rt : SceneManager::FindObjectsOfType<RectTransform>())
        if (Names(rt->Owner(), target) && Shown(rt->Owner())) found.push_back(rt);
    return found;
}

// The shown world object `target` names, or none.
const GameObject* ShownWorldObject(const std::string& target) {
    // The search starts at the renderers and climbs to the first object with the name, so a named
    // parent is found through a child that draws. Objects with a RectTransform are left to
    // ShownWidgets.
    for (Renderer* r : SceneManager::FindObjectsOfType<Renderer>()) {
        GameObject* o = &r->Owner();
        while (o && !Names(*o, target)) o = o->Parent();
        if (o && !o->GetComponent<RectTransform>() && WorldPoint(*o)) return o;
    }
    return nullptr;
}

// Where `target` is on the screen: the centre of the shown widget object it names, else
// the screen point of the world object it names; none when neither is shown.
std::optional<Vector2> TargetPoint(const std::string& target) {
    // Widgets win over world objects of the same name, and among several widgets the first one
    // found is used.
    if (const auto widgets = ShownWidgets(target); !widgets.empty()) {
        const RectF r = widgets.front()->ScreenRect();
        return Vector2{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
    }
    if (const GameObject* o = ShownWorldObject(target)) return WorldPoint(*o);
    return std::nullopt;
}

// Where the pointer goes for `target`: its TargetPoint, except that a world object whose
// screen point a widget covers (the joystick, the chat window over a creature that walked
// under it) is pointed at as a person would, on a part of it they see: the first
// uncovered point halfway from its screen point to the middle, the top, the bottom, the
// left or the right of its sprite. When all of them are covered, its screen point.
std::optional<Vector2> PointerPoint(const std::string& target) {
    const auto at = TargetPoint(target);
    // The point stands when the target is not shown, when no widget covers the point, or when the
    // target is itself a widget, since the hit may then be the target or something inside it.
    if (!at || !EventSystem::Raycast(*at) || !ShownWidgets(target).empty()) return at;
    const GameObject* o = ShownWorldObject(target);
    const SpriteRenderer* sprite = o ? o->GetComponentInChildren<SpriteRenderer>() : nullptr;
    const Camera* camera = Camera::Main();
    if (!sprite || !sprite->Enabled() || !camera) return at;
    const Bounds b = sprite->GetBounds();
    // The camera's view may turn an axis round, so the two projected corners are sorted before
    // they are used as screen edges.
    const Vector2 corner = camera->WorldToScreenPoint(b.Min()), other = camera->WorldToScreenPoint(b.Max());
    const float left = std::min(corner.x, other.x), right = std::max(corner.x, other.x);
    const float top = std::min(corner.y, other.y), bottom = std::max(corner.y, other.y);
    const Vector2 towards[] = {
        {(left + right) / 2, (top + bottom) / 2}, {at->x, top}, {at->x, bottom}, {left, at->y}, {right, at->y}};
    for (const Vector2 edge : towards) {
        // Halfway keeps the point off the sprite's very edge. With the screen point at (100, 100)
        // and the top at 60, the try towards the top is (100, 80).
        const Vector2 p{(at->x + edge.x) / 2, (at->y + edge.y) / 2};
        if (OnScreen(p) && !EventSystem::Raycast(p)) return p;
    }
    return at;
}

// A label's text as drawn: a password field shows one '*' per code point.
std::string ShownText(const Label& label) {
    auto* input = dynamic_cast<const InputField*>(&label);
    if (!input || !input->password) return label.text;
    std::size_t n = 0;
    // Bytes would give the wrong length: an é takes two bytes in UTF-8 but is drawn as one '*'.
    zarvo::Utf8::ForEachCodePoint(input->Text(), [&](char32_t) { ++n; });
    return std::string(n, '*');
}

// A text on one line of the listing.
std::string Flat(std::string text) {
    // Tabs separate the columns of the listing and newlines its entries, so neither may stay
    // inside a text.
    for (char& c : text)
        if (c == '\n' || c == '\t') c = ' ';
    return text;
}

// What a screenshot's NAME.txt lists.
std::string DescribeShown() {
    std::ostringstream out;
    for (Label* label : SceneManager::FindObjectsOfType<Label>()) {
        // The label's own switch and the state of its object are separate, and both must allow it
        // to be drawn. The buttons below are tested in the same way.
        if (!label->Enabled() || !Shown(label->Owner())) continue;
        const bool input = dynamic_cast<InputField*>(label) != nullptr;
        // The text goes through ShownText, which keeps the content of password fields out of the
        // listing.
        out << PathOf(label->Owner()) << '\t' << (input ? "input" : "label") << '\t' << Flat(ShownText(*label)) << '\n';
    }
    for (engine::Button* button : SceneManager::FindObjectsOfType<engine::Button>()) {
        if (!button->Enabled() || !Shown(button->Owner())) continue;
        out << PathOf(button->Owner()) << "\tbutton\t" << (button->interactable ? "on" : "off") << '\n';
    }
    for (TextRenderer* text : SceneManager::FindObjectsOfType<TextRenderer>()) {
        if (!text->Enabled() || text->text.empty()) continue;
        if (auto p = WorldPoint(text->Owner()))
            out << PathOf(text->Owner()) << "\tworld\t" << Flat(text->text) << '\t' << static_cast<int>(p->x) << ','
                << static_cast<int>(p->y) << '\n';
    }
    return out.str();
}

// Looks for `text` as a part of any shown label's text, so "10" is also found in "100". With
// `below` set, the label must sit on that object or under it, which the climb through its parents
// checks. Password fields are compared by their stars.
bool TextShown(const std::string& text, const GameObject* below = nullptr) {
    for (Label* label : SceneManager::FindObjectsOfType<Label>()) {
        if (!label->Enabled() || !Shown(label->Owner()) || ShownText(*label).find(text) == std::string::npos) continue;
        if (!below) return true;
        for (const GameObject* o = &label->Owner(); o; o = o->Parent())
            if (o == below) return true;
    }
    return false;
}

// Whether an until step's condition holds this frame.
bool UntilHolds(const UiScriptStep& step) {
    if (step.target.empty()) return TextShown(step.text);
    // A bare @NAME is met by a widget or a world object. The two forms below look at widgets only,
    // and one matching widget among several of the same name is enough.
    if (!step.clickable && step.text.empty()) return TargetPoint(step.target).has_value();
    for (RectTransform* rt : ShownWidgets(step.target)) {
        if (step.clickable) {
            const auto* button = rt->Owner().GetComponent<engine::Button>();
            if (button && button->Enabled() && button->interactable) return true;
        } else if (TextShown(step.text, &rt->Owner())) {
            return true;
        }
    }
    return false;
}

// How an until step names what it waits for.
std::string UntilWhat(const UiScriptStep& step) {
    if (step.target.empty()) return "'" + step.text + "'";
    if (step.clickable) return "'@" + step.target + "' clickable";
    if (!step.text.empty()) return "'@" + step.target + "' showing '" + step.text + "'";
    return "'@" + step.target + "'";
}

// Everything the playing script remembers between frames. The index `next` points at the step to
// run and equals the number of steps once the script is over, by its end or by a failure. For the
// two holds and the deadline, -1 means that none is set.
struct Player {
    int generation = 0;  // of the installed script; a stale frame step does nothing
    std::vector<UiScriptStep> steps;
    std::string folder;
    std::size_t next = 0;
    bool failed = false;
    // What holds the script: a time, a frame, a key or button to release next frame.
    double holdUntil = -1;
    std::int64_t holdFrame = -1;
    std::optional<Key> release;
    std::optional<int> releaseButton;
    double untilDeadline = -1;
    // The pointer where the script last put it, put there again every frame: a window
    // system's own pointer events (another window opening under the pointer) cannot move it.
    std::optional<Vector2> pointer;
};

// The one Player, shared by the frame step, the screenshot callback and the public methods, and
// made on first use.
Player& P() {
    static Player p;
    return p;
}

// Moving `next` to the end is what stops the script: the loop in Play ends and Running turns
// false. The steps themselves stay in place, so a reference to the failed step remains valid for
// the caller.
void Fail(const UiScriptStep& step, const std::string& reason) {
    auto& p = P();
    EngineLog::Error("UI script line " + std::to_string(step.line) + ": " + reason);
    p.failed = true;
    p.next = p.steps.size();
    Application::RequestQuit();
}

// Where the option a step names is on the screen: of the first shown drop-down of that
// name whose list is open. Fails the step (false) when there is none or no such option.
bool ResolveOption(const UiScriptStep& step, Vector2& point) {
    const std::string what = step.option.empty() ? "option " + std::to_string(step.optionIndex)
                                                 : "option '" + step.option + "'";
    // Remembers whether an open list was met at all, so that the message can tell a closed
    // drop-down from a missing option.
    bool open = false;
    for (RectTransform* rt : ShownWidgets(step.target)) {
        const Dropdown* dropdown = rt->Owner().GetComponent<Dropdown>();
        if (!dropdown || !dropdown->IsExpanded()) continue;
        open = true;
        int index = step.optionIndex;
        if (!step.option.empty()) {
            const auto it = std::find(dropdown->options.begin(), dropdown->options.end(), step.option);
            // -1 marks a text that is not among the options. Without a rectangle for the index,
            // the loop goes on to the next open drop-down of that name.
            index = it == dropdown->options.end() ? -1 : static_cast<int>(it - dropdown->options.begin());
        }
        if (const auto r = dropdown->OptionScreenRect(index)) {
            point = {r->x + r->w * 0.5f, r->y + r->h * 0.5f};
            return true;
        }
    }
    Fail(step, open ? "the drop-down '" + step.target + "' has no " + what
                    : "no open drop-down '" + step.target + "' for its " + what);
    return false;
}

// Coordinates from the script are taken as they are, without a check against the screen. On false
// the failure has already been reported through Fail, so callers only have to leave.
bool Resolve(const UiScriptStep& step, Vector2& point) {
    if (step.target.empty()) {
        point = step.point;
        return true;
    }
    if (!step.option.empty() || step.optionIndex >= 0) return ResolveOption(step, point);
    const auto at = PointerPoint(step.target);
    if (!at) {
        Fail(step, "no shown object '" + step.target + "'");
        return false;
    }
    point = *at;
    return true;
}

void Shoot(const UiScriptStep& step) {
    const std::string base = (std::filesystem::path(P().folder) / step.text).string();
    // The list is made now, while the step runs, and the picture comes later. The callback
    // therefore holds copies of the step, the path and the text, and does not depend on the Player
    // still having the same script.
    const std::string shown = DescribeShown();
    Graphics::CaptureNextFrame([step, base, shown](const Screenshot& shot) {
        std::string error;
        if (shot.rgba.empty()) {
            Fail(step, "no frame to capture (no window)");
            return;
        }
        // The picture comes first, so when it cannot be saved no listing is written for it.
        if (!PngFile::Save(shot, base + ".png", &error)) {
            Fail(step, "screenshot " + base + ".png not written: " + error);
            return;
        }
        std::ofstream text(base + ".txt", std::ios::binary | std::ios::trunc);
        text << shown;
        // A file that could not be opened leaves the stream in a failed state, so that case is
        // reported here too.
        if (!text) Fail(step, base + ".txt not written");
    });
}

// Runs one step; false when it holds the script for now.
bool Run(const UiScriptStep& step) {
    // A step that failed also returns true. Fail has already moved `next` to the end, so Play has
    // nothing more to run.
    auto& p = P();
    const double now = Time::UnscaledTime();
    switch (step.kind) {
        case Kind::Wait:
            // The wait itself counts as done. Play tests the hold before it runs the following
            // step, and the same goes for the frame count below.
            p.holdUntil = now + step.seconds;
            return true;
        case Kind::Frames:
            // At frame 100, frames 3 lets the next step run in frame 103; frames 0 holds nothing.
            p.holdFrame = Time::FrameCount() + step.count;
            return true;
        case Kind::KeyDown:
            Input::FeedKey(step.key, true);
            return true;
        case Kind::KeyUp:
            Input::FeedKey(step.key, false);
            return true;
        case Kind::KeyPress:
            Input::FeedKey(step.key, true);
            // Only noted here: the next call of Play feeds the release, so the key is down for a
            // frame of its own.
            p.release = step.key;
            return true;
        case Kind::Move:
        case Kind::Click: {
            Vector2 point;
            if (!Resolve(step, point)) return true;
            Input::FeedMouseMove(point);
            // Kept so that Play can feed the same position again at the start of each later frame
            // while steps remain.
            p.pointer = point;
            if (step.kind == Kind::Click) {
                Input::FeedMouseButton(step.button, true);
                p.releaseButton = step.button;
            }
            return true;
        }
        case Kind::Down:
        case Kind::Up:
            Input::FeedMouseButton(step.button, step.kind == Kind::Down);
            return true;
        case Kind::Text:
            Input::FeedText(step.text);
            return true;
        case Kind::Shot:
            Shoot(step);
            return true;
        case Kind::Until: {
            // The two flags differ when the wait is over: a plain until ends once the condition
            // holds, an until not once it no longer does. This is tested before the deadline, so a
            // condition met in the very frame of the time-out still passes.
            if (UntilHolds(step) != step.gone) {
                p.untilDeadline = -1;
                return true;
            }
            // The time runs from the first frame in which the step is tried. Every way out sets
            // the deadline back to -1, or the next until would inherit it. With 0 seconds the step
            // fails at once unless it is already met.
            if (p.untilDeadline < 0) p.untilDeadline = now + step.seconds;
            if (now >= p.untilDeadline) {
                p.untilDeadline = -1;
                Fail(step, UntilWhat(step) + (step.gone ? " still shown after " : " not shown within ") +
                               std::to_string(step.seconds) + " s");
                return true;
            }
            return false;
        }
        case Kind::Quit:
            EngineLog::Info("UI script finished");
            Application::RequestQuit();
            return true;
    }
    return true;
}

// Lists the kinds after which Play ends its frame. A new kind that feeds Input has to be added
// here, or its input would share a frame with that of the next step.
bool IsInput(Kind k) {
    return k == Kind::KeyDown || k == Kind::KeyUp || k == Kind::KeyPress || k == Kind::Move || k == Kind::Down ||
           k == Kind::Up || k == Kind::Click || k == Kind::Text;
}

// The frame's part of the script, right after the window's events.
void Play() {
    auto& p = P();
    // Comes before the releases, so that a button is let go where the script put the pointer. Once
    // no steps are left, the pointer follows the window system again.
    if (p.pointer && p.next < p.steps.size()) Input::FeedMouseMove(*p.pointer);
    // A release is this frame's input; the next steps run from the next frame.
    if (p.release) {
        // Does not depend on steps being left, so a press or click at the very end of a script
        // still gets its release.
        Input::FeedKey(*p.release, false);
        p.release.reset();
        return;
    }
    if (p.releaseButton) {
        Input::FeedMouseButton(*p.releaseButton, false);
        p.releaseButton.reset();
        return;
    }
    // Steps without input can follow one another in a single frame: an until that is met and the
    // click after it both run in this call.
    while (p.next < p.steps.size()) {
        if (p.holdUntil >= 0) {
            // The hold stays set and is tested again next frame; it is cleared only once its time
            // has come.
            if (Time::UnscaledTime() < p.holdUntil) return;
            p.holdUntil = -1;
        }
        if (p.holdFrame >= 0) {
            if (Time::FrameCount() < p.holdFrame) return;
            p.holdFrame = -1;
        }
        // Read again after Run for its kind. Fail changes the index but not the vector, so the
        // reference still holds then.
        const UiScriptStep& step = p.steps[p.next];
        if (!Run(step)) return;
        // After a failure `next` already equals the number of steps, and the test keeps it from
        // going beyond that.
        if (p.next < p.steps.size()) ++p.next;
        if (IsInput(step.kind)) return;  // one input step per frame
        // A shot is this frame's picture: the steps after it start in the next frame, so
        // none of their input shows in it (a click right after a shot drew its button pressed).
        if (step.kind == Kind::Shot) {
            p.holdFrame = Time::FrameCount() + 1;
            return;
        }
    }
}

}  // namespace

std::optional<std::vector<UiScriptStep>> UiScript::Parse(std::string_view source, std::string& error) {
    std::vector<UiScriptStep> steps;
    int lineNumber = 0;
    std::size_t start = 0;
    // The comparison includes the size so that the text after the last newline is read as well.
    // For "a\nb" the lines start at 0 and 2; `start` then becomes 4, past the size of 3, and the
    // loop ends.
    while (start <= source.size()) {
        const std::size_t end = std::min(source.find('\n', start), source.size());
        const std::string_view line = source.substr(start, end - start);
        // Blank and comment lines are counted too, so the numbers in messages agree with those of
        // the file.
        ++lineNumber;
        start = end + 1;
        std::vector<std::string> words;
        std::string reason;
        if (!Words(line, words, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        if (words.empty()) continue;
        UiScriptStep step;
        step.line = lineNumber;
        if (!ParseLine(words, step, reason)) {
            error = "line " + std::to_string(lineNumber) + ": " + reason;
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

void UiScript::InstallFromCommandLine() {
    auto file = Application::ArgumentValue("-kelUiScript");
    // Without the argument there is nothing to install and the application starts as usual. Every
    // later failure in this method throws.
    if (!file) return;
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw std::runtime_error("UI script " + *file + " cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    std::string error;
    auto steps = Parse(text.str(), error);
    if (!steps) throw std::runtime_error("UI script " + *file + ": " + error);
    const std::string folder = Application::ArgumentValue("-kelShots").value_or(".");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The error code is tested, not the return value, because create_directories also returns
    // false when the folder is already there.
    if (ec) throw std::runtime_error("screenshot folder " + folder + " cannot be made: " + ec.message());
    EngineLog::Info("UI script " + *file + ": " + std::to_string(steps->size()) + " steps, screenshots into " + folder);
    Install(std::move(*steps), folder);
}

void UiScript::Install(std::vector<UiScriptStep> steps, std::string shotsFolder) {
    auto& p = P();
    // The number outlives the replaced Player and goes up by one with each install.
    const int generation = p.generation + 1;
    p = Player{};
    p.generation = generation;
    p.steps = std::move(steps);
    p.folder = std::move(shotsFolder);
    // This registers a new frame step on each install and removes none. An earlier step finds a
    // number other than its own and does nothing, so the new script is not played twice in one
    // frame.
    Application::AddEarlyStep([generation] {
        if (P().generation == generation) Play();
    });
}

// False as soon as the last step has been taken, though the release of a final press or click may
// still follow in the next frame.
bool UiScript::Running() { return P().next < P().steps.size(); }
bool UiScript::Failed() { return P().failed; }

void UiScript::Reset() {
    auto& p = P();
    // Raising the number makes the frame step that is already registered stale, so it stays idle
    // after the reset.
    const int generation = p.generation + 1;
    p = Player{};
    p.generation = generation;
}

}  // namespace engine
