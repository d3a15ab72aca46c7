// Window frames and keeping widgets on the screen: a title bar drags its window only while
// movable (with its "OnWindowDrag" call), the close options, and the clamp of a rectangle
// to the screen with the lower bound tested first.
#include <gtest/gtest.h>

#include "engine/reflect/MethodRegistry.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIKeepInScreen.hpp"
#include "ui/kit/UITextCopyName.hpp"
#include "ui/kit/UIWindow.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using engine::Vector2;

// Counts the calls by name a window receives.
class WindowCalls : public engine::Component {
public:
    int drags = 0;
    int closes = 0;
    void OnWindowDrag(engine::PointerEventData&) { ++drags; }
    void OnWindowClose() { ++closes; }
};

class UIWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        engine::MethodRegistry::Register<WindowCalls>()
            .Method("OnWindowDrag", &WindowCalls::OnWindowDrag)
            .Method("OnWindowClose", &WindowCalls::OnWindowClose);
    }
    Vector2 TopLeft(const GameObject& o) const {
        const auto r = o.GetComponent<engine::RectTransform>()->ScreenRect();
        return {r.x, r.y};
    }
};

TEST_F(UIWindowTest, TitleBarMovesOnlyAMovableWindow) {
    for (bool movable : {true, false}) {
        auto& window = Widget("Window", {100, 100}, {300, 200});
        auto& calls = window.AddComponent<WindowCalls>();
        auto& bar = Widget("Title", {0, 0}, {300, 30}, &window).AddComponent<UIWindow>();
        bar.movable = movable;
        Pointer({150, 110});
        Pointer({150, 110}, 0, true);
        Pointer({170, 120});
        Pointer({250, 160});
        Pointer({250, 160}, 0, false);
        const Vector2 expected = movable ? Vector2{200, 150} : Vector2{100, 100};
        EXPECT_EQ(TopLeft(window), expected) << "movable " << movable;
        EXPECT_EQ(calls.drags > 0, movable) << "movable " << movable;
        engine::Destroy(window);
        Frame();
    }
}

TEST_F(UIWindowTest, CloseCallsTheWindowThenHidesDestroysOrKeepsIt) {
    struct Case {
        UIWindow::CloseOption option;
        bool activeAfter, destroyedAfter;
    };
    const Case cases[] = {{UIWindow::CloseOption::DeactivateWindow, false, false},
                          {UIWindow::CloseOption::DestroyWindow, true, true},
                          {UIWindow::CloseOption::DoNothing, true, false}};
    for (const Case& c : cases) {
        auto& window = Widget("Window", {100, 100}, {300, 200});
        auto& calls = window.AddComponent<WindowCalls>();
        auto& bar = Widget("Title", {0, 0}, {300, 30}, &window).AddComponent<UIWindow>();
        bar.onClose = c.option;
        bar.closeButton = &ButtonAt("Close", {260, 0}, &window);
        Frame();
        Click(bar.closeButton->Owner());
        EXPECT_EQ(calls.closes, 1);
        EXPECT_EQ(window.ActiveSelf(), c.activeAfter) << int(c.option);
        EXPECT_EQ(window.IsDestroyed(), c.destroyedAfter) << int(c.option);
        if (!window.IsDestroyed()) engine::Destroy(window);
        Frame();
    }
}

TEST_F(UIWindowTest, KeepInScreenTestsTheLowerBoundFirst) {
    struct Case {
        Vector2 at, size, expected;  // top-left corners in pixels, y down, on 1280 x 720
    };
    const Case cases[] = {
        {{100, 100}, {200, 100}, {100, 100}},    // inside
        {{-50, 100}, {200, 100}, {0, 100}},      // off the left
        {{1200, 100}, {200, 100}, {1080, 100}},  // off the right
        {{100, -30}, {200, 100}, {100, 0}},      // off the top
        {{100, 700}, {200, 100}, {100, 620}},    // off the bottom
        {{10, 100}, {1500, 100}, {-220, 100}},   // wider than the screen, not below 0
        {{-10, 100}, {1500, 100}, {0, 100}},     // wider than the screen, below 0
        {{100, 10}, {200, 900}, {100, -180}},    // taller, its bottom below the screen: P.y = 0
    };
    for (const Case& c : cases) {
        auto& o = Widget("Panel", c.at, c.size);
        o.AddComponent<UIKeepInScreen>();
        Frame();
        EXPECT_EQ(TopLeft(o), c.expected) << c.at.x << "," << c.at.y << " " << c.size.x << "x" << c.size.y;
        engine::Destroy(o);
        Frame();
    }
}

TEST_F(UIWindowTest, NameLabelFollowsItsSource) {
    auto& source = GameObject::Create("Alice");
    auto& label = LabelOn("Name", Widget("Plate", {0, 0}, {100, 30}));
    label.Owner().AddComponent<UITextCopyName>().source = &source;
    Frame();
    EXPECT_EQ(label.text, "Alice");
    source.SetName("Bob");
    Frame();
    EXPECT_EQ(label.text, "Bob");
}

}  // namespace
}  // namespace uitest
