// The UI kit through the widget tree: the popup's text rule, the dialog's callback that
// runs once per Show, listeners replaced rather than stacked, slot lists balanced to a
// count, and the panel base's five steps with the hot key ignored while a text field has
// the focus.
#include <gtest/gtest.h>

#include "engine/reflect/MethodRegistry.hpp"
#include "player/Player.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIPanel.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

class UIKitTest : public UiTest {
protected:
    // A popup as a scene holds one: a root with a message label and a close button.
    template <class P>
    P& MakePopup(const std::string& name) {
        auto& holder = GameObject::Create(name + "Holder", &canvas->Owner());
        auto& popup = holder.AddComponent<P>();
        auto& root = Widget(name, {400, 200}, {400, 200}, &holder);
        popup.panel = &root;
        popup.messageText = &LabelOn("Message", root);
        root.SetActive(false);
        return popup;
    }
};

TEST_F(UIKitTest, PopupAppendsWhileShownAndReplacesOnceHidden) {
    auto& popup = MakePopup<UIPopup>("Popup");
    popup.closeButton = &ButtonAt("Close", {10, 150}, popup.panel);
    Frame();  // the popup binds its buttons when it starts
    struct Step {
        const char* show;  // null: click the close button
        const char* text;
        bool shown;
    };
    const Step steps[] = {
        {"A", "A", true}, {"B", "A;\nB", true}, {"C", "A;\nB;\nC", true}, {nullptr, "A;\nB;\nC", false},
        {"D", "D", true},
    };
    for (const Step& s : steps) {
        if (s.show)
            popup.Show(s.show);
        else
            Click(popup.closeButton->Owner());
        EXPECT_EQ(popup.messageText->text, s.text) << (s.show ? s.show : "close");
        EXPECT_EQ(popup.IsShown(), s.shown) << (s.show ? s.show : "close");
    }
}

TEST_F(UIKitTest, DialogOkRunsTheCallbackOncePerShow) {
    auto& dialog = MakePopup<UIPopupDialog>("Dialog");
    dialog.okButton = &ButtonAt("Ok", {10, 150}, dialog.panel);
    dialog.cancelButton = &ButtonAt("Cancel", {200, 150}, dialog.panel);
    Frame();
    int runs = 0;
    dialog.Show("sure?", [&] { ++runs; });
    EXPECT_TRUE(dialog.IsShown());
    Click(dialog.okButton->Owner());
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(dialog.IsShown()) << "OK hides the dialog";
    dialog.onOkButton();
    EXPECT_EQ(runs, 1) << "a second OK finds no callback";

    // A caller may set the callback first and show without one; cancel keeps it.
    dialog.callback = [&] { runs += 10; };
    dialog.Show("quit?");
    Click(dialog.cancelButton->Owner());
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(runs, 1);
    dialog.Show("quit?");
    EXPECT_EQ(dialog.messageText->text, "quit?");
    Click(dialog.okButton->Owner());
    EXPECT_EQ(runs, 11);
}

TEST_F(UIKitTest, SetListenerLeavesExactlyOneListener) {
    auto& button = ButtonAt("Button", {10, 10});
    std::vector<int> calls;
    for (int frame = 0; frame < 3; ++frame)
        Extensions::SetListener(button.onClick, [&, frame] { calls.push_back(frame); });
    Click(button.Owner());
    EXPECT_EQ(calls, std::vector<int>{2});
    engine::Event<bool> toggled;
    toggled.Subscribe([&](bool) { calls.push_back(-1); });
    Extensions::SetListener(toggled, [&](bool on) { calls.push_back(on ? 7 : 8); });
    toggled.Invoke(true);
    EXPECT_EQ(calls, (std::vector<int>{2, 7}));
}

TEST_F(UIKitTest, BalanceInstancesKeepsTheFirstChildrenAndTheCount) {
    auto& parent = Widget("Content", {0, 0}, {100, 400});
    struct Case {
        std::size_t amount;
        std::size_t made;  // objects created since the start
    };
    const Case cases[] = {{3, 3}, {3, 3}, {5, 5}, {1, 5}, {1, 5}, {0, 5}, {2, 7}};
    std::size_t made = 0;
    GameObject* first = nullptr;
    for (const Case& c : cases) {
        const std::size_t before = parent.ChildCount();
        EXPECT_EQ(UIUtils::BalanceInstances("Indicator", c.amount, parent), c.amount);
        if (c.amount > before) made += c.amount - before;
        EXPECT_EQ(parent.ChildCount(), c.amount);
        EXPECT_EQ(made, c.made);
        if (c.amount > 0 && before > 0) {
            EXPECT_EQ(&parent.Child(0), first) << "child 0 is never replaced";
        }
        first = c.amount > 0 ? &parent.Child(0) : nullptr;
        Frame();  // the removed children are destroyed at the end of the frame
        EXPECT_EQ(parent.ChildCount(), c.amount);
    }
    EXPECT_EQ(UIUtils::BalanceInstances("NoSuchTemplate", 4, parent), 2u);
    EXPECT_TRUE(Logged("NoSuchTemplate"));

    // New drag-and-drop slots carry their index from the start, before any panel writes it.
    auto& bar = Widget("Bar", {0, 0}, {600, 60});
    UIUtils::BalanceInstances("SkillbarSlot", 3, bar);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bar.Child(i).Name(), std::to_string(i));
        EXPECT_EQ(bar.Child(i).Tag(), "SkillbarSlot");
    }
}

// A panel that counts its refreshes and has one each-frame hook.
class CountingPanel : public UIPanel {
public:
    int refreshes = 0;
    int withoutPlayer = 0;
    int hooks = 0;
    void UpdatePanel_Count() { ++hooks; }

protected:
    void Refresh(Player&) override { ++refreshes; }
    void WithoutPlayer() override { ++withoutPlayer; }
};

TEST_F(UIKitTest, PanelBaseToggleRefreshAndHooks) {
    engine::MethodRegistry::Register<CountingPanel>().Method("UpdatePanel_Count", &CountingPanel::UpdatePanel_Count);
    Player& hero = GameObject::Create("Hero").AddComponent<Player>();
    Player* local = nullptr;
    ClientUtils::SetLocalPlayerLookup([&] { return local; });
    auto& holder = GameObject::Create("Inventory", &canvas->Owner());
    auto& panel = holder.AddComponent<CountingPanel>();
    panel.panel = &Widget("InventoryPanel", {0, 0}, {300, 300}, &holder);
    panel.panel->SetActive(false);
    ASSERT_TRUE(UIPanel::KeyFromName("I", panel.hotKey));
    auto& field = InputAt("Chat", {600, 600});

    struct Case {
        const char* what;
        bool player;
        bool focused;
        bool press;
        bool shownAfter;
        int refreshes, hooks, withoutPlayer;  // counts after the frame, cumulative
    };
    const Case cases[] = {
        {"no player: nothing but the stop", false, false, true, false, 0, 0, 1},
        {"hidden: no refresh, hooks run", true, false, false, false, 0, 1, 1},
        {"I shows it and it refreshes", true, false, true, true, 1, 2, 1},
        {"shown: refreshes each frame", true, false, false, true, 2, 3, 1},
        {"I ignored while a field has the focus", true, true, true, true, 3, 4, 1},
        {"I hides it again", true, false, true, false, 3, 5, 1},
    };
    for (const Case& c : cases) {
        local = c.player ? &hero : nullptr;
        if (c.focused)
            Click(field.Owner());
        else
            UIUtils::DeselectCarefully();
        ASSERT_EQ(UIUtils::AnyInputActive(), c.focused) << c.what;
        if (c.press)
            Key(engine::Key::I);
        else
            Frame();
        EXPECT_EQ(panel.IsShown(), c.shownAfter) << c.what;
        EXPECT_EQ(panel.refreshes, c.refreshes) << c.what;
        EXPECT_EQ(panel.hooks, c.hooks) << c.what;
        EXPECT_EQ(panel.withoutPlayer, c.withoutPlayer) << c.what;
    }
}

}  // namespace
}  // namespace uitest
