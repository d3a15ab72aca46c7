// The scripted UI driver: its script format, and a script replayed into a real window (the
// SDL back end with the software renderer, under Xvfb or SDL's dummy video driver): it
// clicks a button, types into an input field and writes the screenshot that shows it.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/PngFile.hpp"
#include "engine/render/SdlBackend.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextRenderer.hpp"
#include "engine/uiscript/UiScript.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;
using Kind = UiScriptStep::Kind;

// Each row is a script of one line with the step it must become. Fields that a step has no use for
// are expected at zero, empty or Key::Unknown, so a value that strays into the wrong field fails
// too. An "until" without a time is expected to get 10 seconds, as in "until not @Lock on".
TEST(UiScriptFormat, StepsParse) {
    struct Case {
        const char* line;
        Kind kind;
        double seconds;
        int count;
        Key key;
        Vector2 point;
        const char* target;
        int button;
        const char* text;
    };
    const Case cases[] = {
        {"wait 0.5", Kind::Wait, 0.5, 0, Key::Unknown, {}, "", 0, ""},
        {"frames 3", Kind::Frames, 0, 3, Key::Unknown, {}, "", 0, ""},
        {"key down W", Kind::KeyDown, 0, 0, Key::W, {}, "", 0, ""},
        {"key up Escape", Kind::KeyUp, 0, 0, Key::Escape, {}, "", 0, ""},
        {"key press 7", Kind::KeyPress, 0, 0, Key::Num7, {}, "", 0, ""},
        {"key press F2  # a comment", Kind::KeyPress, 0, 0, Key::F2, {}, "", 0, ""},
        {"move 10 20.5", Kind::Move, 0, 0, Key::Unknown, {10, 20.5f}, "", 0, ""},
        {"move @Ok", Kind::Move, 0, 0, Key::Unknown, {}, "Ok", 0, ""},
        {"click 3 4 1", Kind::Click, 0, 0, Key::Unknown, {3, 4}, "", 1, ""},
        {"click @Login 1", Kind::Click, 0, 0, Key::Unknown, {}, "Login", 1, ""},
        {"down 2", Kind::Down, 0, 0, Key::Unknown, {}, "", 2, ""},
        {"up", Kind::Up, 0, 0, Key::Unknown, {}, "", 0, ""},
        {R"(text "용사 \"7\" \\")", Kind::Text, 0, 0, Key::Unknown, {}, "", 0, R"(용사 "7" \)"},
        {"shot title-1.a_b", Kind::Shot, 0, 0, Key::Unknown, {}, "", 0, "title-1.a_b"},
        {R"(until "버전 1")", Kind::Until, 10, 0, Key::Unknown, {}, "", 0, "버전 1"},
        {"until @Panel 2.5", Kind::Until, 2.5, 0, Key::Unknown, {}, "Panel", 0, ""},
        {"until not @Panel 3", Kind::Until, 3, 0, Key::Unknown, {}, "Panel", 0, ""},
        {"until not", Kind::Until, 10, 0, Key::Unknown, {}, "", 0, "not"},
        {R"(until @Status shows "[확정됨]" 4)", Kind::Until, 4, 0, Key::Unknown, {}, "Status", 0, "[확정됨]"},
        {R"(until not @Status shows on)", Kind::Until, 10, 0, Key::Unknown, {}, "Status", 0, "on"},
        {"until @Lock on 2", Kind::Until, 2, 0, Key::Unknown, {}, "Lock", 0, ""},
        {"until not @Lock on", Kind::Until, 10, 0, Key::Unknown, {}, "Lock", 0, ""},
        {"quit", Kind::Quit, 0, 0, Key::Unknown, {}, "", 0, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        auto steps = UiScript::Parse(c.line, error);
        ASSERT_TRUE(steps) << c.line << ": " << error;
        ASSERT_EQ(steps->size(), 1u) << c.line;
        const auto& s = steps->front();
        EXPECT_EQ(s.kind, c.kind) << c.line;
        // The seconds and points can be compared exactly because the table uses values such as
        // 0.5, 2.5 and 20.5 that binary floating point holds without rounding. A row with 0.1 for
        // a point would need care about float against double.
        EXPECT_EQ(s.seconds, c.seconds) << c.line;
        EXPECT_EQ(s.count, c.count) << c.line;
        EXPECT_EQ(s.key, c.key) << c.line;
        EXPECT_EQ(s.point.x, c.point.x) << c.line;
        EXPECT_EQ(s.point.y, c.point.y) << c.line;
        EXPECT_EQ(s.target, c.target) << c.line;
        EXPECT_EQ(s.button, c.button) << c.line;
        EXPECT_EQ(s.text, c.text) << c.line;
        // The expected flag comes from the line itself. The trailing space matters: "until not
        // @Panel 3" waits for something to go, while "until not" has nothing after the word and
        // waits for the text "not" to be shown.
        EXPECT_EQ(s.gone, std::string_view(c.line).starts_with("until not ")) << c.line;
        // Clickable is expected where " on" follows an "until" without "shows". "until @Lock on 2"
        // asks for a button that takes clicks; in "until not @Status shows on" the word is the
        // text to look for. A new row with " on" inside its text or name would upset this
        // derivation.
        EXPECT_EQ(s.clickable, std::string_view(c.line).starts_with("until") &&
                                   std::string_view(c.line).find(" on") != std::string_view::npos &&
                                   std::string_view(c.line).find("shows") == std::string_view::npos)
            << c.line;
        EXPECT_EQ(s.line, 1);
    }
}

// A drop-down's option as a point: by its text or by its index, with a button after it.
TEST(UiScriptFormat, ADropDownsOptionIsAPoint) {
    // An index of -1 means that the line gave no index, since 0 is a valid first option. In "click
    // @Map index 2 1" the 2 is the option and the 1 after it is the button.
    const struct {
        const char* line;
        const char* option;
        int index;
        int button;
    } cases[] = {
        {R"(click @Form/Map option "Coin game")", "Coin game", -1, 0},
        {"click @Map index 2 1", "", 2, 1},
        {"move @Map option 2", "2", -1, 0},  // a text, even one of digits
        {"click @Map", "", -1, 0},
    };
    for (const auto& c : cases) {
        std::string error;
        auto steps = UiScript::Parse(c.line, error);
        ASSERT_TRUE(steps) << c.line << ": " << error;
        const auto& s = steps->front();
        // The target keeps the path as written, so "@Form/Map" stays "Form/Map"; the option words
        // do not become part of it.
        EXPECT_EQ(s.target, std::string_view(c.line).find("Form/") != std::string_view::npos ? "Form/Map" : "Map");
        EXPECT_EQ(s.option, c.option) << c.line;
        EXPECT_EQ(s.optionIndex, c.index) << c.line;
        EXPECT_EQ(s.button, c.button) << c.line;
    }
}

// Messages are compared whole, so a changed wording must be changed here as well. Some rows hinge
// on how words are shared out: "click 1 2 3" takes 1 and 2 as the point and refuses 3 as a button,
// while "move 1 2 3" has a word too many because a move takes no button. The name ".." is refused
// although a dot is an allowed character.
TEST(UiScriptFormat, BadLinesNameTheirLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"jump 1", "line 1: unknown step 'jump'"},
        {"wait", "line 1: wrong number of words for 'wait'"},
        {"wait -1", "line 1: expected seconds"},
        {"wait abc", "line 1: expected seconds"},
        {"frames 1.5", "line 1: expected a frame count"},
        {"key tap a", "line 1: expected down, up or press"},
        {"key down Hyper", "line 1: unknown key 'Hyper'"},
        {"move 10", "line 1: expected a point: X Y or @NAME"},
        {"move 1 2 3", "line 1: wrong number of words for 'move'"},
        {"click 1 2 3", "line 1: expected a button 0, 1 or 2"},
        {"click @Login Button", "line 1: expected a button 0, 1 or 2"},
        {"text \"open", "line 1: unclosed quote"},
        {"shot ../../etc/x", "line 1: a shot name is letters, digits, '-', '_' and '.'"},
        {"shot ..", "line 1: a shot name is letters, digits, '-', '_' and '.'"},
        {"until @Panel soon", "line 1: expected seconds"},
        {"until not @Panel 1 2", "line 1: wrong number of words for 'until'"},
        {"until @Panel shows", "line 1: expected a text after 'shows'"},
        {"until @Panel on 1 2", "line 1: wrong number of words for 'until'"},
        {"until @Panel shows ready soon", "line 1: expected seconds"},
        {"quit now", "line 1: wrong number of words for 'quit'"},
        {"click @Map option", "line 1: expected a text after 'option' or a number after 'index'"},
        {"click @Map index -1", "line 1: expected an option number from 0 after 'index'"},
        {"click @Map index two", "line 1: expected an option number from 0 after 'index'"},
        {"move @Map option Forest 1", "line 1: wrong number of words for 'move'"},
    };
    for (const auto& [line, expected] : cases) {
        std::string error;
        EXPECT_FALSE(UiScript::Parse(line, error)) << line;
        EXPECT_EQ(error, expected) << line;
    }
    std::string error;
    EXPECT_FALSE(UiScript::Parse("# start\n\nwait 1\nfly\n", error));
    EXPECT_EQ(error, "line 4: unknown step 'fly'");
    // A script without steps is valid and gives an empty list, which differs from the missing
    // value that a refused script gives.
    auto steps = UiScript::Parse("# only comments\n   \n", error);
    ASSERT_TRUE(steps);
    EXPECT_TRUE(steps->empty());
}

// Gives each test a real 320 x 240 window, a small form and helpers that install a script and
// advance frames of a chosen length. A test calls BuildForm before Play, then runs frames and
// looks at the widgets, the log and the files in the shots folder. Scripts, widget rectangles and
// screenshots share one pixel grid, so a point such as (100, 120) means the same in all of them.
class UiScriptWindowTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The environment is set before the back end opens, because SDL looks at these variables
        // when it starts its video driver and makes its renderer. Set later, they would not affect
        // this window.
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
        // With a DISPLAY, as under Xvfb, SDL may open a window there; without one the dummy driver
        // is forced, so the tests also run on a machine with no screen.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "dummy", 1);
        auto backend = SdlBackend::Open("uiscript", 320, 240);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests do not start
        // on a missing back end.
        ASSERT_TRUE(backend) << "no window could be opened";
        Input::Reset();
        // Graphics takes over the back end here; the local pointer is empty afterwards.
        Graphics::InstallWith(std::move(backend));
    }
    // Clears the state that outlives a test object, the quit request among it: RunUntilQuit looks
    // at that before its first frame, so a request left over from one script would let the next
    // run no frames at all. Two tests also call this and SetUp by hand between their cases.
    void TearDown() override {
        UiScript::Reset();
        EventSystem::Reset();
        Application::Reset();
        Graphics::Reset();
        Input::Reset();
        EngineTest::TearDown();
    }

    // A dark screen with a button (top left) and an input field (below it).
    void BuildForm() {
        auto& cam = GameObject::Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>().backgroundColor = Color::Black();
        auto& root = GameObject::Create("Canvas");
        // The reference resolution equals the window size, so canvas units are screen pixels.
        // Tests that compute widget centres or read pixels depend on this.
        root.AddComponent<Canvas>().referenceResolution = {320, 240};
        auto& ok = GameObject::Create("Ok", &root);
        // Ok covers x 20 to 120 and y 20 to 60, so its centre is (70, 40), the point the pointer
        // test expects for "@Canvas/Ok".
        ok.AddComponent<RectTransform>().SetTopLeft({20, 20}, {100, 40});
        ok.AddComponent<engine::Image>().color = Color(0.2f, 0.2f, 0.8f, 1);
        auto& lamp = GameObject::Create("Lamp", &root);
        lamp.AddComponent<RectTransform>().SetTopLeft({200, 20}, {40, 40});
        // The click handler below keeps this pointer, so the lamp's image must exist for as long
        // as the button can be clicked. Both belong to the same canvas.
        auto* light = &lamp.AddComponent<engine::Image>();
        light->color = Color(0.3f, 0.3f, 0.3f, 1);
        ok.AddComponent<engine::Button>().onClick.Subscribe([this, light] {
            ++clicks;
            light->color = Color(0.1f, 0.8f, 0.1f, 1);  // a click turns the lamp green
        });
        auto& name = GameObject::Create("Name", &root);
        name.AddComponent<RectTransform>().SetTopLeft({20, 100}, {280, 40});
        // The fixture keeps plain pointers to components that their game objects own. They are
        // valid from BuildForm until the scene is torn down, and a new BuildForm replaces them.
        field = &name.AddComponent<InputField>();
        field->fontSize = 20;
        auto& secret = GameObject::Create("Secret", &root);
        secret.AddComponent<RectTransform>().SetTopLeft({20, 160}, {280, 40});
        password = &secret.AddComponent<InputField>();
        password->password = true;
    }

    // Parses the script and hands its steps over together with the folder for its shots. A script
    // that does not parse fails with the parser's message and installs nothing.
    void Play(const std::string& script) {
        std::string error;
        auto steps = UiScript::Parse(script, error);
        ASSERT_TRUE(steps) << error;
        UiScript::Install(std::move(*steps), shots.Path().string());
        EventSystem::Install();  // after the script, as the client installs them
    }

    // Runs 1/20 s frames until the script quits the application (at most `limit`).
    int RunUntilQuit(int limit = 200) {
        // The default limit of 200 frames of 0.05 s is 10 s of application time. Reaching it ends
        // the loop without a failure of its own, so callers check the outcome through
        // UiScript::Failed, the log or the files.
        int frames = 0;
        while (!Application::QuitRequested() && frames < limit) {
            Frames(1, 0.05);
            ++frames;
        }
        return frames;
    }

    static std::string Read(const std::filesystem::path& p) {
        // Binary mode keeps the bytes as written, so tabs, line ends and UTF-8 text can be
        // searched exactly. A file that cannot be opened reads as an empty string, which makes the
        // searches for expected lines fail.
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Pixels of a screenshot region brighter than the dark background.
    static int Lit(const Screenshot& shot, RectF r) {
        int lit = 0;
        for (int y = int(r.y); y < int(r.y + r.h); ++y)
            for (int x = int(r.x); x < int(r.x + r.w); ++x) {
                // Four bytes a pixel, row after row. In a 320-wide shot the pixel (220, 40) starts
                // at (40 * 320 + 220) * 4 = 52080.
                const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
                // The sum is taken before the comparison, so this adds 1 for a pixel whose red,
                // green and blue total more than 300. Black gives 0 and white 765; alpha is left
                // out, as it would make opaque black look brighter.
                lit += shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 300;
            }
        return lit;
    }

    // GoogleTest makes a new fixture object for each test, so the folder and the click count start
    // fresh. They stay as they are when a test calls TearDown and SetUp itself.
    TempFolder shots;
    InputField* field = nullptr;
    InputField* password = nullptr;
    int clicks = 0;
};

TEST_F(UiScriptWindowTest, ClicksAButtonTypesIntoAFieldAndShootsIt) {
    BuildForm();
    Play(R"(
        shot before
        click @Ok
        click 100 120          # the name field
        text "Knight"
        text "7"
        key press Backspace
        text "용사"
        click @Secret
        text "hunter2"
        frames 1
        shot after
        quit
    )");
    RunUntilQuit();
    EXPECT_FALSE(UiScript::Failed());
    EXPECT_EQ(clicks, 1);
    // Backspace removes the 7 typed as a separate step, and the Korean text follows "Knight". The
    // click on Secret then moves the typing there, so "hunter2" is not added to this field.
    EXPECT_EQ(field->Text(), "Knight용사");
    EXPECT_EQ(password->Text(), "hunter2");

    Screenshot before, after;
    ASSERT_TRUE(PngFile::Load((shots.Path() / "before.png").string(), before));
    ASSERT_TRUE(PngFile::Load((shots.Path() / "after.png").string(), after));
    ASSERT_EQ(after.width, 320);
    ASSERT_EQ(after.height, 240);
    // The lamp's centre tells whether the click was handled. Its grey has green 0.3, about 77 of
    // 255, which is below 150; after the click green is 0.8, about 204, and blue 0.1, about 26, so
    // both conditions hold.
    auto green = [&](const Screenshot& s) {
        const std::size_t i = (static_cast<std::size_t>(40) * s.width + 220) * 4;  // the lamp
        return s.rgba[i + 1] > 150 && s.rgba[i + 2] < 80;
    };
    EXPECT_FALSE(green(before));
    // The click right after the first shot is not in it: the button is drawn in its normal
    // colour (white), not pressed (grey).
    const std::size_t okPixel = (static_cast<std::size_t>(40) * before.width + 60) * 4;
    // This is the red byte at (60, 40), inside the button. The image itself was given red 0.2,
    // about 51, so a value above 240 shows that the button's normal white is what was drawn.
    EXPECT_GT(before.rgba[okPixel], 240) << "the shot shows the button pressed by the next step";
    EXPECT_TRUE(green(after)) << "the shot shows what the click did";
    // The empty name field draws nothing bright, so whatever is lit there in the second shot comes
    // from the typing.
    EXPECT_EQ(Lit(before, {20, 100, 280, 40}), 0);
    EXPECT_GT(Lit(after, {20, 100, 280, 40}), 60) << "the shot shows the typed name";

    const std::string shown = Read(shots.Path() / "after.txt");
    // Beside the picture, a shot writes a text file with a line for a shown widget: its path, its
    // kind and its content, separated by tabs.
    EXPECT_NE(shown.find("Canvas/Name\tinput\tKnight용사\n"), std::string::npos) << shown;
    // The seven letters of the password appear as seven asterisks, though Text() gives the real
    // value to the code.
    EXPECT_NE(shown.find("Canvas/Secret\tinput\t*******\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Canvas/Ok\tbutton\ton\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("hunter2"), std::string::npos) << "a password never reaches the file";
}

TEST_F(UiScriptWindowTest, WaitsRunOnTheApplicationClock) {
    // Frames of 1/8 s: the wait starts at t = 1/8, the key goes down at t = 5/8 and up one
    // frame later, whatever the wall clock does.
    BuildForm();
    // The wait begins at frame 1, t = 0.125, and 0.5 s is four frames of 0.125, so it is over at
    // frame 5, t = 0.625. An eighth is exact in binary, so adding up the frames cannot shift the
    // end by one.
    Play("wait 0.5\nkey press a\nframes 2\nquit\n");
    std::vector<std::pair<int, bool>> seen;
    for (int frame = 1; frame <= 20 && !Application::QuitRequested(); ++frame) {
        Frames(1, 0.125);
        // Key edges last a single frame, so they are sampled after each frame rather than at the
        // end. Keeping the frame number with them also reveals a repeated press or a late release.
        if (Input::GetKeyDown(Key::A)) seen.emplace_back(frame, true);
        if (Input::GetKeyUp(Key::A)) seen.emplace_back(frame, false);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{5, true}, {6, false}}));
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(UiScriptWindowTest, UntilWaitsForWhatIsShownAndFailsAfterItsTime) {
    BuildForm();
    field->SetTextWithoutNotify("loading");
    // As lines: 1 waits for "ready", 2 shoots, 3 waits for the password field to go, 4 waits for
    // an object that does not exist, and 5 must not be reached.
    Play("until \"ready\" 1\nshot seen\nuntil not @Secret 1\nuntil @Missing 0.5\nshot never\nquit\n");
    Frames(10, 0.05);
    EXPECT_TRUE(UiScript::Running());
    EXPECT_FALSE(std::filesystem::exists(shots.Path() / "seen.png"));
    field->SetTextWithoutNotify("ready");  // within its second
    Frames(4, 0.05);
    EXPECT_TRUE(std::filesystem::exists(shots.Path() / "seen.png"));
    EXPECT_TRUE(UiScript::Running()) << "the password field is still shown";
    password->Owner().SetActive(false);
    RunUntilQuit();
    EXPECT_FALSE(std::filesystem::exists(shots.Path() / "never.png"));
    EXPECT_TRUE(UiScript::Failed());
    EXPECT_TRUE(Logged("UI script line 4: '@Missing' not shown within")) << "the failing line is named";
}

TEST_F(UiScriptWindowTest, UntilWaitsForATextBelowAnObjectAndForAButtonThatTakesClicks) {
    BuildForm();
    auto* ok = SceneManager::FindObject("Ok")->GetComponent<engine::Button>();
    ok->interactable = false;
    field->SetTextWithoutNotify("ready");  // shown, but not below Ok
    Play("until @Ok shows \"ready\" 2\nshot text\nuntil @Ok on 2\nshot on\nuntil not @Ok on 2\nquit\n");
    Frames(10, 0.05);
    EXPECT_FALSE(std::filesystem::exists(shots.Path() / "text.png")) << "the text elsewhere does not count";
    // The label sits on a child of Ok and reads "ready now", so the wait must search below the
    // object and accept a text that contains the wanted one.
    GameObject::Create("OkCaption", &ok->Owner()).AddComponent<Label>().text = "ready now";
    Frames(4, 0.05);
    EXPECT_TRUE(std::filesystem::exists(shots.Path() / "text.png"));
    Frames(10, 0.05);
    EXPECT_FALSE(std::filesystem::exists(shots.Path() / "on.png")) << "the button takes no clicks yet";
    ok->interactable = true;
    Frames(4, 0.05);
    EXPECT_TRUE(std::filesystem::exists(shots.Path() / "on.png"));
    RunUntilQuit();
    EXPECT_TRUE(UiScript::Failed()) << "the button still takes clicks";
    EXPECT_TRUE(Logged("UI script line 5: '@Ok' clickable still shown after")) << "the failing line is named";
}

// A person opens the drop-down and clicks the option it shows, by text or by index; an
// option it lacks, or a list not open, fails the script with the line named.
TEST_F(UiScriptWindowTest, ClicksADropDownsOptionByItsTextOrIndex) {
    BuildForm();
    auto& box = GameObject::Create("Map", SceneManager::FindObject("Canvas"));
    box.AddComponent<RectTransform>().SetTopLeft({140, 20}, {120, 30});
    auto& map = box.AddComponent<Dropdown>();
    map.options = {"Forest", "Desert", "Coin game"};
    map.SetValueWithoutNotify(0);
    std::vector<int> chosen;
    map.onValueChanged.Subscribe([&](int value) { chosen.push_back(value); });
    Play(R"(click @Map
frames 2
click @Map option "Coin game"
frames 2
click @Map
frames 2
click @Map index 1
frames 2
click @Map option Desert
quit
)");
    RunUntilQuit();
    // Options count from 0: "Coin game" is 2 and "Desert" is 1. The failed last click must not add
    // a third entry, though it names an option that exists.
    EXPECT_EQ(chosen, (std::vector<int>{2, 1})) << "each option clicked in its open list";
    EXPECT_EQ(map.text, "Desert");
    EXPECT_TRUE(UiScript::Failed());
    EXPECT_TRUE(Logged("UI script line 9: no open drop-down 'Map' for its option 'Desert'"));

    // The options have indexes 0 to 2, so 3 is the first one past the end; "Mountain" is no
    // option's text. Both open the list first, so the missing option is what fails and not a
    // closed list.
    for (const char* line : {R"(click @Map option "Mountain")", "click @Map index 3"}) {
        SCOPED_TRACE(line);
        // Each case needs a new scene, script and quit flag. Ending the old state before starting
        // the new one keeps the calls paired with GoogleTest's own SetUp before the body and
        // TearDown after it. The references to the first drop-down are not usable from here on.
        TearDown();
        SetUp();
        BuildForm();
        auto& again = GameObject::Create("Map", SceneManager::FindObject("Canvas"));
        again.AddComponent<RectTransform>().SetTopLeft({140, 20}, {120, 30});
        again.AddComponent<Dropdown>().options = {"Forest", "Desert", "Coin game"};
        Play(std::string("click @Map\nframes 2\n") + line + "\nquit\n");
        RunUntilQuit();
        EXPECT_TRUE(UiScript::Failed());
        EXPECT_TRUE(Logged("UI script line 3: the drop-down 'Map' has no option")) << line;
    }
}

TEST_F(UiScriptWindowTest, ClickOnAnObjectNotShownFails) {
    // Three ways not to be shown: Ok is switched off, its path starts with an object that does not
    // exist, or both names exist but Ok is a sibling of Name rather than below it.
    for (const char* target : {"Ok", "Nowhere/Ok", "Name/Ok"}) {
        SCOPED_TRACE(target);
        TearDown();
        SetUp();
        clicks = 0;
        BuildForm();
        // Ok stays visible for the two wrong paths, so a lookup that ignored the path and matched
        // the last name would click it and raise the count.
        if (std::string_view(target) == "Ok") SceneManager::FindObject("Ok")->SetActive(false);
        Play(std::string("click @") + target + "\nquit\n");
        RunUntilQuit();
        EXPECT_TRUE(UiScript::Failed());
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(Logged(std::string("UI script line 1: no shown object '") + target + "'"));
    }
}

TEST_F(UiScriptWindowTest, TargetsWidgetsByPathAndWorldObjectsByTheirScreenPoint) {
    BuildForm();
    auto& slime = GameObject::Create("Slime 3");
    slime.SetPosition({1, -1, 0});
    auto& body = GameObject::Create("Body", &slime);
    body.AddComponent<SpriteRenderer>().SetSpriteByPath("sprites/slime.json#slime_idle_0");
    // This shares its name with the form's input field; the path in the text file, "Slime 3/Name"
    // against "Canvas/Name", tells them apart.
    auto& name = GameObject::Create("Name", &slime);
    name.AddComponent<TextRenderer>().text = "슬라임";
    GameObject::Create("Hidden").AddComponent<TextRenderer>().SetEnabled(false);
    auto& panel = GameObject::Create("Panel", SceneManager::FindObject("Canvas"));
    panel.AddComponent<RectTransform>().SetTopLeft({250, 200}, {60, 30});
    auto& box = GameObject::Create("Box", &panel);
    box.AddComponent<RectTransform>().Stretch();
    GameObject::Create("Deep", &box).AddComponent<RectTransform>().SetTopLeft({10, 5}, {30, 20});
    // The quotes keep "@Slime 3" one word. "Panel/Deep" leaves out Box, which lies between them,
    // so a path may skip levels.
    Play("move @Canvas/Ok\nframes 1\nmove @Panel/Deep\nframes 1\nmove \"@Slime 3\"\nframes 1\nshot world\nmove @Hidden\nquit\n");
    // A move and its "frames 1" take two frames together, so each pair of frames here ends with
    // the pointer on the next target.
    Frames(2, 0.05);
    EXPECT_EQ(Input::MousePosition().x, 70);  // Ok's centre
    EXPECT_EQ(Input::MousePosition().y, 40);
    Frames(2, 0.05);
    EXPECT_EQ(Input::MousePosition().x, 275) << "Deep, two levels below Panel";
    // Panel starts at (250, 200), Box fills it, and Deep lies 10 right and 5 down at a size of 30
    // x 20: its centre is 250 + 10 + 15 = 275 and 200 + 5 + 10 = 215.
    EXPECT_EQ(Input::MousePosition().y, 215);
    Frames(2, 0.05);
    const Vector2 expected = Camera::Main()->WorldToScreenPoint({1, -1, 0});
    EXPECT_EQ(Input::MousePosition().x, expected.x);
    EXPECT_EQ(Input::MousePosition().y, expected.y);
    RunUntilQuit();
    EXPECT_TRUE(UiScript::Failed()) << "a world object without an enabled renderer is not shown";
    const std::string shown = Read(shots.Path() / "world.txt");
    // Name has no offset from the slime, so its line carries the slime's own screen point, cut to
    // whole pixels.
    EXPECT_NE(shown.find("Slime 3/Name\tworld\t슬라임\t" + std::to_string(int(expected.x)) + "," +
                         std::to_string(int(expected.y)) + "\n"),
              std::string::npos)
        << shown;
}

// A creature that walked under a panel, an NPC behind the joystick: the pointer goes to
// a part of its sprite that no widget covers, where a person's click reaches the world.
TEST_F(UiScriptWindowTest, APointerOnAWorldObjectUnderAWidgetGoesWhereNoneCoversIt) {
    BuildForm();
    auto& slime = GameObject::Create("Slime 3");
    slime.SetPosition({6, -1, 0});  // right of the form's fields
    auto& sprite = GameObject::Create("Body", &slime).AddComponent<SpriteRenderer>();
    sprite.SetSpriteByPath("sprites/slime.json#slime_idle_0");
    const Vector2 at = Camera::Main()->WorldToScreenPoint({6, -1, 0});
    const Bounds b = sprite.GetBounds();
    const Vector2 corner = Camera::Main()->WorldToScreenPoint(b.Min()), other = Camera::Main()->WorldToScreenPoint(b.Max());
    // The minimum and the absolute difference make a proper rectangle even where world and screen
    // axes run in opposite directions and swap the corners.
    const RectF drawn{std::min(corner.x, other.x), std::min(corner.y, other.y), std::abs(other.x - corner.x),
                      std::abs(other.y - corner.y)};
    ASSERT_GT(drawn.h, 8) << "the sprite shows";
    // A panel over everything from just above the creature's screen point down.
    auto& cover = GameObject::Create("Cover", SceneManager::FindObject("Canvas"));
    // The panel spans the full width from 2 pixels above the creature's point to the bottom edge,
    // so a free spot on the sprite can only lie above it.
    cover.AddComponent<RectTransform>().SetTopLeft({0, at.y - 2}, {320, 240 - (at.y - 2)});
    cover.AddComponent<engine::Image>();
    Play("move \"@Slime 3\"\nframes 1\nquit\n");
    Frames(2, 0.05);
    const Vector2 pointer = Input::MousePosition();
    // Confirms the setup: were the point itself free, a pointer that went straight there would
    // pass the checks below without having avoided anything.
    ASSERT_NE(EventSystem::Raycast(at), nullptr) << "the panel covers the creature's screen point";
    EXPECT_EQ(EventSystem::Raycast(pointer), nullptr) << pointer.x << "," << pointer.y;
    EXPECT_TRUE(drawn.Contains(pointer)) << "on the sprite: " << pointer.x << "," << pointer.y;
    RunUntilQuit();
    EXPECT_FALSE(UiScript::Failed());
}

}  // namespace
}  // namespace enginetest
