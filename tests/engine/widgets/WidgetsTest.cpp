// The widget toolkit driven through the input layer: drag and drop between two widgets,
// click versus drag, the topmost widget taking the pointer, values set without notifying,
// the input field's text entry with an input method, and the pooled scroll view.
#include "engine/core/SceneManager.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Graphics.hpp"
#include "engine/render/NullBackend.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "engine/widgets/ScrollView.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"
#include "engine/widgets/TouchJoystick.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using namespace engine;

// A slot that can be dragged and that takes drops, writing what it receives.
class Slot : public Component, public PointerHandler {
public:
    // Not owned, and dereferenced by Note without a check, so it must be set before the first
    // pointer event; SlotAt does so.
    std::vector<std::string>* events = nullptr;
    // One bit for each handler overridden below; a handler added here needs its bit as well.
    std::uint32_t Handles() const override {
        return kPointerEnter | kPointerExit | kPointerDown | kPointerUp | kPointerClick | kBeginDrag | kDrag |
               kEndDrag | kDrop;
    }
    void Note(const std::string& what) { events->push_back(Name() + "." + what); }
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    // Counted instead of noted, so the expected event lists do not depend on how many moves a drag
    // takes.
    void OnDrag(PointerEventData&) override { ++drags; }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    // Reads the dragged object during the drop, so it relies on pointerDrag still being set at
    // that moment. The button is kept to show which one carried the drag.
    void OnDrop(PointerEventData& e) override {
        Note("drop from " + e.pointerDrag->Name());
        lastButton = e.button;
    }
    int drags = 0;
    // Stays -1 until a drop arrives, which no real button number matches.
    int lastButton = -1;
};

class WidgetsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Input::Reset();
        Graphics::Reset();  // the null back end: 1280×720
        auto& root = GameObject::Create("Canvas");
        canvas = &root.AddComponent<Canvas>();
        canvas->referenceResolution = {640, 360};  // scale 2 on the 1280×720 screen
    }
    // Input and event state is static and would outlive the test, so a button left held or a
    // widget left hovered must not reach the next one.
    void TearDown() override {
        EventSystem::Reset();
        Input::Reset();
        EngineTest::TearDown();
    }

    // Position and size are in canvas units, while Pointer takes screen pixels, so they differ by
    // the scale of 2. Without a parent the widget goes directly under the canvas, and later
    // siblings lie on top of earlier ones.
    GameObject& Widget(const std::string& name, Vector2 at, Vector2 size, GameObject* parent = nullptr) {
        auto& o = GameObject::Create(name, parent ? parent : &canvas->Owner());
        o.AddComponent<RectTransform>().SetTopLeft(at, size);
        o.AddComponent<engine::Image>();
        return o;
    }
    // The slot is 50 units square, so 100 pixels on screen: one at {10, 10} covers pixels 20 to
    // 120 both ways.
    Slot& SlotAt(const std::string& name, Vector2 at) {
        auto& s = Widget(name, at, {50, 50}).AddComponent<Slot>();
        s.events = &events;
        return s;
    }
    // One frame of pointer input (screen pixels), delivered as the window would.
    void Pointer(Vector2 at, int button = -1, bool down = false) {
        Input::BeginFrame();
        Input::FeedMouseMove(at);
        // With the default of -1 only the position is fed, so a button pressed in an earlier call
        // stays held; that is how the tests drag.
        if (button >= 0) Input::FeedMouseButton(button, down);
        EventSystem::Process();
    }

    Canvas* canvas = nullptr;
    std::vector<std::string> events;
};

TEST_F(WidgetsTest, DragFromOneSlotDropsOnTheOther) {
    SlotAt("A", {10, 10});
    SlotAt("B", {100, 10});  // canvas units: B spans 200..300 pixels
    Pointer({40, 40});
    Pointer({40, 40}, 0, true);
    // Pixel 120 is A's right edge, (10 + 50) * 2, and already counts as outside: the expected list
    // has A's exit before the drag begins.
    Pointer({120, 40});
    Pointer({250, 40});
    Pointer({250, 40}, 0, false);
    // On release the source gets its up first, then the target its drop, and the source its end
    // last, so the drop can still name what is being dragged.
    EXPECT_EQ(events, (std::vector<std::string>{"A.enter", "A.down", "A.exit", "A.begin", "B.enter", "A.up",
                                                "B.drop from A", "A.end"}));
    EXPECT_TRUE(std::find(events.begin(), events.end(), "A.click") == events.end()) << "a drag is not a click";
}

TEST_F(WidgetsTest, OtherButtonsDragWithTheirButtonAndNeverClick) {
    SlotAt("A", {10, 10});
    auto& b = SlotAt("B", {100, 10});
    int clicks = 0;
    auto& button = Widget("Button", {10, 100}, {50, 50}).AddComponent<Button>();
    button.onClick.Subscribe([&] { ++clicks; });
    Pointer({40, 40}, 1, true);  // right button
    Pointer({40, 40}, 0, true);  // a second button while one is held starts nothing
    Pointer({250, 40});
    // Letting go of the left button must not end the drag the right button started. If it did, the
    // drop would carry button 0, and the later release would have nothing to drop.
    Pointer({250, 40}, 0, false);
    Pointer({250, 40}, 1, false);
    EXPECT_EQ(b.lastButton, 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "B.drop from A"), 1);
    // The left button comes last, so the total of 1 can only be reached if the two others added
    // nothing. The pixel lies within the button, which spans 20 to 120 across and 200 to 300 down.
    for (int which : {1, 2, 0}) {
        Pointer({60, 240});
        Pointer({60, 240}, which, true);
        Pointer({60, 240}, which, false);
    }
    EXPECT_EQ(clicks, 1) << "only the left button clicks";
}

TEST_F(WidgetsTest, PressAndReleaseInPlaceClicksTheTopmostWidget) {
    SlotAt("Under", {10, 10});
    auto& over = SlotAt("Over", {20, 20});  // later sibling: drawn on top
    // The point lies in both slots: Under covers pixels 20 to 120 and Over 40 to 140. The expected
    // list holds no event for Under, so the top widget takes the pointer alone.
    Pointer({60, 60}, 0, true);
    Pointer({62, 61}, 0, false);  // under the drag threshold
    EXPECT_EQ(events, (std::vector<std::string>{"Over.enter", "Over.down", "Over.up", "Over.click"}));
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
    Pointer({1000, 600});
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    // A destroyed widget under a held pointer is forgotten, not called.
    Pointer({60, 60}, 0, true);
    Destroy(over.Owner());
    Frames(1, 0.02);
    // Drops the enter and down that Over noted for the second press, so the list shows just what
    // the release causes. Under gets an enter, now that nothing covers it, but no up or click,
    // since the press did not begin on it.
    events.clear();
    Pointer({60, 60}, 0, false);
    EXPECT_EQ(events, (std::vector<std::string>{"Under.enter"}));
}

TEST_F(WidgetsTest, ValuesSetWithoutNotifyRaiseNoEvent) {
    int raised = 0;
    auto& toggle = Widget("Toggle", {0, 0}, {20, 20}).AddComponent<Toggle>();
    toggle.onValueChanged.Subscribe([&](bool) { ++raised; });
    auto& slider = Widget("Slider", {0, 40}, {100, 20}).AddComponent<Slider>();
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    slider.onValueChanged.Subscribe([&](float) { ++raised; });
    auto& dropdown = Widget("Drop", {200, 0}, {100, 20}).AddComponent<Dropdown>();
    dropdown.options = {"하나", "둘", "셋"};
    dropdown.onValueChanged.Subscribe([&](int) { ++raised; });

    toggle.SetIsOnWithoutNotify(true);
    // With wholeNumbers set the value is rounded even on the silent path, so 7.4 is stored as 7.
    slider.SetValueWithoutNotify(7.4f);
    dropdown.SetValueWithoutNotify(2);
    EXPECT_EQ(raised, 0);
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(slider.Value(), 7);
    // The shown text follows the silent change too: index 2 is the third option.
    EXPECT_EQ(dropdown.text, "셋");

    Pointer({10, 10}, 0, true);
    Pointer({10, 10}, 0, false);   // click: toggle off
    Pointer({150, 100}, 0, true);  // press at 3/4 of the slider
    Pointer({150, 100}, 0, false);
    Pointer({450, 20}, 0, true);  // open the list
    Pointer({450, 20}, 0, false);
    EXPECT_TRUE(dropdown.IsExpanded());
    Pointer({450, 60}, 0, true);  // the first option, below the box
    Pointer({450, 60}, 0, false);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(slider.Value(), 8);  // 7.5 rounds to 8
    EXPECT_EQ(dropdown.Value(), 0);
    // Each control really changed once: the toggle from on to off, the slider from 7 to 8 and the
    // dropdown from 2 to 0. Opening the list and pressing without a change of value add nothing to
    // the count.
    EXPECT_EQ(raised, 3);
}

TEST(LabelText, RichTextMarkupIsNotDrawn) {
    // Each pair holds the markup and the text left to show. Known tags vanish together with their
    // closers and keep the text and line breaks around them, while anything not recognised as a
    // whole tag stays as typed.
    const std::pair<const char*, const char*> cases[] = {
        {"<b>Normal 베기</b> 레벨 1", "Normal 베기 레벨 1"},
        {"<b><i>Required Level: 6</i></b>", "Required Level: 6"},
        {"\n<color=red>Not enough inventory space!</color>", "\nNot enough inventory space!"},
        {"<color=#ff0000><size=12>x</size></color>", "x"},
        {"a < b > c <bold>", "a < b > c <bold>"},  // not markup
        {"<color=red", "<color=red"},              // unclosed: kept
        {"", ""},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Label::WithoutMarkup(text), shown) << text;
}

TEST(LabelText, MarkupSplitsIntoColouredAndBoldRuns) {
    using Run = Label::Run;
    // Eight hex digits carry alpha in the last two, so #11223380 has an alpha of 0x80 / 255, about
    // 0.5.
    const Color red{1, 0, 0}, white{1, 1, 1}, half{0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f};
    // An empty colour means the markup set none. Neighbouring pieces of equal style join into one
    // run: in the nested case the unknown colour name leaves white in force, so b and c come back
    // as "bc". Italic and size tags are removed without splitting a run, and a pair of tags with
    // no text between them gives no run.
    const std::pair<const char*, std::vector<Run>> cases[] = {
        {"plain", {{"plain", {}, false}}},
        {"a<color=red>b</color>c", {{"a", {}, false}, {"b", red, false}, {"c", {}, false}}},
        {"<color=#FF0000>x</color><color=#11223G>y", {{"x", red, false}, {"y", {}, false}}},
        {"<color=#11223380>x</color>", {{"x", half, false}}},
        {"<color=#fff>x</color>", {{"x", {}, false}}},  // three digits: no colour, tag removed
        {"<color=white>a<b>b<color=nonsense>c</color></b></color>d",
         {{"a", white, false}, {"bc", white, true}, {"d", {}, false}}},
        {"<b>굵게</b> <i>기울임</i> <size=30>크게</size>", {{"굵게", {}, true}, {" 기울임 크게", {}, false}}},
        {"</b></color>x<b>", {{"x", {}, false}}},  // unmatched closers are harmless
        {"<color=red", {{"<color=red", {}, false}}},
        {"<b></b>", {}},
    };
    for (const auto& [text, runs] : cases) EXPECT_EQ(Label::Runs(text), runs) << text;
    // Named colours are not all full strength: green is 128 of 255, not 255, and both spellings of
    // grey give the same value.
    const std::pair<const char*, Color> names[] = {
        {"green", {0, 128 / 255.0f, 0}}, {"blue", {0, 0, 1}},      {"orange", {1, 165 / 255.0f, 0}},
        {"yellow", {1, 1, 0}},           {"black", {0, 0, 0}},     {"grey", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},
        {"gray", {128 / 255.0f, 128 / 255.0f, 128 / 255.0f}},       {"cyan", {0, 1, 1}},
        {"magenta", {1, 0, 1}},
    };
    // The tag is left open on purpose, since its colour then holds to the end of the text. If no
    // run came back, at(0) would throw and fail the test.
    for (const auto& [name, colour] : names)
        EXPECT_EQ(Label::Runs(std::string("<color=") + name + ">x").at(0).color, colour) << name;
}

// Records the texts drawn, measured as the null back end does.
class TextRecorder final : public RenderBackend {
public:
    // Keeps its own copy of the text, because the string_view passed to DrawText need not outlive
    // the call.
    struct Drawn {
        std::string text;
        Vector2 at;
        TextStyle style;
    };
    std::vector<Drawn> drawn;
    const char* Name() const override { return "recorder"; }
    void BeginFrame(Color) override {}
    void DrawSprite(const Sprite&, const RectF&, Color, bool, bool, float) override {}
    void FillRect(const RectF&, Color) override {}
    void DrawGeometry(const Sprite*, const std::vector<UIVertex>&) override {}
    void DrawLine(Vector2, Vector2, Color) override {}
    void DrawText(std::string_view t, Vector2 at, const TextStyle& s) override { drawn.push_back({std::string(t), at, s}); }
    // Hands measuring to the null back end, so the layout rests on fixed widths and the expected
    // positions can be worked out by hand.
    Vector2 MeasureText(std::string_view t, const TextStyle& s) override { return measure.MeasureText(t, s); }
    void SetClip(const RectF*) override {}
    void Present() override {}

private:
    NullBackend measure;
};

TEST(LabelText, RunsWrapAtSpacesAndAlignAsOneBlock) {
    Label label;
    label.fontSize = 10;  // 5 pixels a code point
    label.text = "<color=red>aa</color> bb<b>b</b> cc";
    label.alignment = Label::Align::Right;
    TextRecorder backend;
    label.DrawWidget({backend, {100, 50, 40, 30}, 1, 1});  // 8 code points a line
    // "aa bbb" (30 px) then "cc": the block is 30 by 20 px, at the right edge, centred down.
    ASSERT_EQ(backend.drawn.size(), 4u);
    // The block starts at x = 100 + 40 - 30 = 110 and y = 50 + (30 - 20) / 2 = 55. "bb" follows
    // "aa" and a space, 3 * 5 = 15 pixels on, at 125, and "b" stands at 135. "cc" starts at 110
    // again: right alignment moves the block as a whole, not each line. Spaces move the position
    // but are not drawn as part of a run.
    const std::tuple<const char*, float, float, bool, bool> expected[] = {
        {"aa", 110, 55, true, false}, {"bb", 125, 55, false, false}, {"b", 135, 55, false, true},
        {"cc", 110, 65, false, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& [text, x, y, red, bold] = expected[i];
        const auto& d = backend.drawn[i];
        EXPECT_EQ(d.text, text);
        EXPECT_EQ(d.at.x, x) << text;
        EXPECT_EQ(d.at.y, y) << text;
        EXPECT_EQ(d.style.color == Color::Red(), red) << text;
        EXPECT_EQ(d.style.bold, bold) << text;
        // The label has already broken the lines itself, so the back end must not wrap them again.
        EXPECT_EQ(d.style.wrapWidth, 0) << text;
    }

    // Outlined: every outline first (glyphs clear), then the glyphs without outline, offset.
    label.outline = 2;
    label.text = "<b>a</b>b";
    backend.drawn.clear();
    label.DrawWidget({backend, {0, 0, 100, 30}, 1, 1});
    // Two runs in two passes make four draws: entries 0 and 1 are the outlines, 2 and 3 the
    // glyphs.
    ASSERT_EQ(backend.drawn.size(), 4u);
    EXPECT_EQ(backend.drawn[0].style.color, Color::Clear());
    EXPECT_EQ(backend.drawn[1].style.outline, 2);
    // The advance stays at the plain 5 pixels for one code point; the outline width of 2 is not
    // added to it.
    EXPECT_EQ(backend.drawn[1].at.x - backend.drawn[0].at.x, 5);  // the next glyph's advance
    EXPECT_EQ(backend.drawn[2].style.outline, 0);
    EXPECT_EQ(backend.drawn[2].style.color, Color::White());
    // The glyph pass is shifted by the outline width both ways, so that each glyph sits inside the
    // outline drawn for it.
    EXPECT_EQ(backend.drawn[2].at.x, backend.drawn[0].at.x + 2);
    EXPECT_EQ(backend.drawn[2].at.y, backend.drawn[0].at.y + 2);
}

TEST_F(WidgetsTest, InputFieldTakesComposedKoreanAndRemovesWholeCodePoints) {
    auto& field = Widget("Name", {10, 10}, {200, 30}).AddComponent<InputField>();
    field.characterLimit = 4;
    std::vector<std::string> changes, ends;
    field.onValueChanged.Subscribe([&](const std::string& t) { changes.push_back(t); });
    field.onEndEdit.Subscribe([&](const std::string& t) { ends.push_back(t); });
    // A full click gives the field focus, which it needs before it takes any text.
    Pointer({40, 40}, 0, true);
    Pointer({40, 40}, 0, false);
    ASSERT_TRUE(field.IsFocused());

    // Text and keys are fed after BeginFrame and before Frames, so that the field meets them in
    // the frame that runs.
    Input::BeginFrame();
    Input::FeedComposition("하");  // composing: not yet text
    Frames(1, 0.02);
    EXPECT_EQ(field.Text(), "");
    Input::BeginFrame();
    Input::FeedText("한글");
    Input::FeedText("abc");  // over the limit of four code points
    Frames(1, 0.02);
    // The limit counts code points, not bytes: two Korean syllables and "ab" make four, so the "c"
    // is cut while the rest of that piece is kept.
    EXPECT_EQ(field.Text(), "한글ab");
    Input::BeginFrame();
    Input::FeedKey(Key::Backspace, true);
    Frames(1, 0.02);
    // The key is released before the second press, so that it counts as a new press and not as one
    // held down.
    Input::FeedKey(Key::Backspace, false);
    Input::BeginFrame();
    Input::FeedKey(Key::Backspace, true);
    Frames(1, 0.02);
    EXPECT_EQ(field.Text(), "한글");
    Input::BeginFrame();
    Input::FeedKey(Key::Return, true);
    Frames(1, 0.02);
    EXPECT_FALSE(field.IsFocused());
    // Both pieces of text arrive in one frame and raise a single change. Each Backspace raises one
    // more, while composing and Return raise none.
    EXPECT_EQ(changes, (std::vector<std::string>{"한글ab", "한글a", "한글"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"한글"}));
}

TEST_F(WidgetsTest, ScrollViewPoolsRowsAndRebindsThemWhileScrolling) {
    auto& view = Widget("List", {0, 0}, {200, 100});
    auto& scroll = view.AddComponent<ScrollView>();
    scroll.itemHeight = 20;
    int made = 0;
    // Keyed by row, so binding a row again overwrites its old index and the map holds what each
    // pooled row shows now.
    std::map<const GameObject*, int> shown;
    scroll.makeRow = [&](GameObject& parent) -> GameObject& {
        ++made;
        return GameObject::Create("Row" + std::to_string(made), &parent);
    };
    scroll.bindRow = [&](GameObject& row, int index) { shown[&row] = index; };
    // The two callbacks must be in place before this call, since the rows are made here and not at
    // the first scroll.
    scroll.SetItemCount(1000);
    EXPECT_EQ(scroll.PooledRows(), 6u);  // five fit, one more for the partly shown row
    // Puts the pointer over the list, which spans 400 by 200 pixels, so that the wheel has a
    // widget to act on.
    Pointer({100, 100});
    Input::BeginFrame();
    Input::FeedScroll({0, -3});  // three items down per step of sensitivity 1
    EventSystem::Process();
    // Three steps of one 20-unit item each move the content by 60, and a negative y scrolls down.
    EXPECT_EQ(scroll.ScrollPosition(), 60);
    std::vector<int> indices;
    for (auto& [row, index] : shown) indices.push_back(index);
    // The map is ordered by row address, which says nothing about the position in the list, so the
    // indices are sorted first.
    std::sort(indices.begin(), indices.end());
    // At position 60 the first row shown is 60 / 20 = 3, and the six pooled rows carry on to 8.
    EXPECT_EQ(indices, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    scroll.SetScrollPosition(1e9f);
    // Positions past the end are clamped so that the last item ends at the lower edge of the view:
    // 20000 - 100 = 19900.
    EXPECT_EQ(scroll.ScrollPosition(), 1000 * 20 - 100);
    // Neither the wheel nor the jump to the end made a row; the first six were bound again.
    EXPECT_EQ(made, 6);
}

TEST_F(WidgetsTest, CanvasScalesAnchoredRectanglesToTheScreen) {
    auto& o = GameObject::Create("Corner", &canvas->Owner());
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {1, 1};  // bottom-right corner
    rt.pivot = {1, 1};
    rt.anchoredPosition = {-10, -10};
    rt.sizeDelta = {100, 50};
    // With the pivot at {1, 1} the anchored position places the rectangle's own bottom-right
    // corner, 10 units or 20 pixels inside the screen's. The right edge is thus at 1260 and the
    // left at 1260 - 200 = 1060.
    const RectF r = rt.ScreenRect();
    EXPECT_FLOAT_EQ(r.x, 1280 - 20 - 200);
    EXPECT_FLOAT_EQ(r.y, 720 - 20 - 100);
    EXPECT_FLOAT_EQ(r.w, 200);
    EXPECT_FLOAT_EQ(r.h, 100);
}

TEST_F(WidgetsTest, LayoutGroupPlacesActiveChildrenInRowsOrColumns) {
    struct Case {
        LayoutGroup::Axis axis;
        int wrapAfter;
        std::vector<Vector2> expected;  // top-left corners of the active children
    };
    // Children are 20 by 30 with a spacing of 5, so columns are 25 apart and rows 35, starting at
    // the padding {2, 3}. Wrapping after two sends the third child to the next row at y = 3 + 35 =
    // 38, or to the next column at x = 2 + 25 = 27. A wrapAfter of 0 keeps them all on one line.
    const Case cases[] = {
        {LayoutGroup::Axis::Horizontal, 0, {{2, 3}, {27, 3}, {52, 3}}},
        {LayoutGroup::Axis::Horizontal, 2, {{2, 3}, {27, 3}, {2, 38}}},
        {LayoutGroup::Axis::Vertical, 0, {{2, 3}, {2, 38}, {2, 73}}},
        {LayoutGroup::Axis::Vertical, 2, {{2, 3}, {2, 38}, {27, 3}}},
    };
    for (const Case& c : cases) {
        auto& list = Widget("List", {100, 100}, {300, 300});
        auto& group = list.AddComponent<LayoutGroup>();
        group.axis = c.axis;
        group.wrapAfter = c.wrapAfter;
        group.spacing = 5;
        group.padding = {2, 3};
        std::vector<RectTransform*> children;
        for (int i = 0; i < 4; ++i) {
            auto& child = Widget("Item" + std::to_string(i), {0, 0}, {20, 30}, &list);
            if (i == 1)
                child.SetActive(false);  // hidden rows take no place
            else
                children.push_back(child.GetComponent<RectTransform>());
        }
        // The children are all created at {0, 0}; the layout is expected to have moved them once a
        // frame has run.
        Frames(1, 0.02);
        std::vector<Vector2> corners;
        // Takes off the list's own position of {100, 100}, so the corners are relative to the
        // list.
        for (auto* r : children) corners.push_back({r->CanvasRect().x - 100, r->CanvasRect().y - 100});
        EXPECT_EQ(corners, c.expected) << "axis " << int(c.axis) << " wrap " << c.wrapAfter;
        // Removes the list and runs a frame, so that the next case does not start with the old one
        // still on the canvas.
        Destroy(list);
        Frames(1, 0.02);
    }
}

TEST_F(WidgetsTest, TouchJoystickSetsTheAxisFromTheCentreAndZeroOnRelease) {
    // Canvas scale 2: the stick spans 100..300 x 100..300 pixels, radius 100 pixels.
    auto& stick = Widget("Stick", {50, 50}, {100, 100}).AddComponent<TouchJoystick>();
    stick.knob = &Widget("Knob", {0, 0}, {20, 20}, &stick.Owner());
    struct Step {
        Vector2 at;
        int button;  // -1: move only
        bool down;
        Vector2 axis;
    };
    // The steps build on one another, as the pointer stays held from one to the next. From the
    // centre at pixel 200, x = 250 gives 50 / 100 = 0.5. Screen y grows downwards, so y = 150
    // gives +0.5. At x = 400 the offset is twice the radius and is cut to 1.
    const Step steps[] = {
        {{250, 200}, 0, true, {0.5f, 0}},    // press right of the centre
        {{200, 150}, -1, false, {0, 0.5f}},  // drag up: y up
        {{400, 200}, -1, false, {1, 0}},     // beyond the rim: clamped
        {{400, 200}, 0, false, {0, 0}},      // release
        {{150, 250}, 1, true, {0, 0}},       // the right button does not steer
        {{150, 250}, 1, false, {0, 0}},
    };
    for (const Step& s : steps) {
        Pointer(s.at, s.button, s.down);
        EXPECT_NEAR(Input::JoystickAxis().x, s.axis.x, 1e-4) << s.at.x << "," << s.at.y;
        EXPECT_NEAR(Input::JoystickAxis().y, s.axis.y, 1e-4) << s.at.x << "," << s.at.y;
    }
    Pointer({200, 150}, 0, true);
    Frames(1, 0.02);
    const auto knob = stick.knob->GetComponent<RectTransform>()->CanvasRect();
    // CanvasRect is in canvas units, so the press at pixel {200, 150} puts the knob's centre at
    // {100, 75}.
    EXPECT_EQ((Vector2{knob.x + knob.w / 2, knob.y + knob.h / 2}), (Vector2{100, 75})) << "the knob follows";
    // The pointer is still held here, so the axis must be cleared by the hiding itself and not by
    // a release.
    stick.Owner().SetActive(false);
    EXPECT_EQ(Input::JoystickAxis(), (Vector2{0, 0})) << "hidden: released";
}

}  // namespace
}  // namespace enginetest
