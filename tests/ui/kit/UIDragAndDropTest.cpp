// Slot drag and drop through the event system: which receiver of the local player a drag
// reaches (its fixed registry), the pointer button, slots that refuse drops, drops on
// themselves and on kinds without a receiver, and the drag image's life.
#include <gtest/gtest.h>

#include "player/Player.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIDragAndDropable.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using engine::Vector2;

class UIDragAndDropTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        player = &GameObject::Create("Hero").AddComponent<Player>();
        ClientUtils::SetLocalPlayerLookup([this] { return player; });
    }
    UIDragAndDropable& SlotAt(const std::string& kind, const std::string& index, Vector2 at) {
        auto& o = Widget(index, at, {50, 50});
        o.SetTag(kind);
        auto& slot = o.AddComponent<UIDragAndDropable>();
        slot.dragImageTemplate = "UIDragImage";
        return slot;
    }
    // Press on `from`, move to `to` and release there, with one mouse button.
    void Drag(Vector2 from, Vector2 to, int button = 0) {
        Pointer(from);
        Pointer(from, button, true);
        Pointer({(from.x + to.x) / 2, (from.y + to.y) / 2});
        Pointer(to);
        Pointer(to, button, false);
        Frame();
    }
    std::vector<std::string> Bar() const {
        std::vector<std::string> refs;
        for (int i = 0; i < 3; ++i) refs.push_back(player->skillbar[static_cast<std::size_t>(i)].reference);
        return refs;
    }
    Player* player = nullptr;
};

TEST_F(UIDragAndDropTest, DropsReachTheirReceiverOrNothing) {
    // Skillbar slots 0, 1 and 2 at x 20, 100, 180 (2 refuses drops); a loot slot at 260.
    SlotAt("SkillbarSlot", "0", {20, 20});
    SlotAt("SkillbarSlot", "1", {100, 20});
    SlotAt("SkillbarSlot", "2", {180, 20}).dropable = false;
    SlotAt("LootSlot", "0", {260, 20});
    struct Case {
        const char* what;
        Vector2 from, to;
        int button;
        std::vector<std::string> bar;  // after the drag, starting from {a, b, c}
    };
    const Case cases[] = {
        {"slot 0 on slot 1 swaps the entries", {40, 40}, {120, 40}, 0, {"b", "a", "c"}},
        {"a slot on itself calls nothing", {40, 40}, {42, 60}, 0, {"a", "b", "c"}},
        {"another button neither drops nor clears", {40, 40}, {120, 40}, 1, {"a", "b", "c"}},
        {"a slot that refuses drops counts as outside", {40, 40}, {200, 40}, 0, {"", "b", "c"}},
        {"outside every slot clears the source", {40, 40}, {600, 400}, 0, {"", "b", "c"}},
        {"a kind pair without receiver: nothing, no clear", {40, 40}, {280, 40}, 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        player->skillbar[0].reference = "a";
        player->skillbar[1].reference = "b";
        player->skillbar[2].reference = "c";
        Drag(c.from, c.to, c.button);
        EXPECT_EQ(Bar(), c.bar) << c.what;
    }
}

TEST_F(UIDragAndDropTest, TheDragImageLivesOnTheTopCanvasDuringTheDrag) {
    auto& slot = SlotAt("SkillbarSlot", "0", {20, 20});
    Pointer({40, 40});
    Pointer({40, 40}, 0, true);
    Pointer({100, 100});
    ASSERT_NE(slot.currentlyDragged, nullptr) << testing::PrintToString(log);
    EXPECT_EQ(slot.currentlyDragged->Parent(), &canvas->Owner());
    EXPECT_EQ(&canvas->Owner().Child(canvas->Owner().ChildCount() - 1), slot.currentlyDragged) << "drawn on top";
    Pointer({300, 200});
    const auto r = slot.currentlyDragged->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_EQ((Vector2{r.x + r.w / 2, r.y + r.h / 2}), (Vector2{300, 200})) << "it follows the pointer";
    Pointer({300, 200}, 0, false);
    EXPECT_EQ(slot.currentlyDragged, nullptr);

    // A slot that cannot be dragged makes no image; disabling the slot drops its image.
    slot.dragable = false;
    Pointer({40, 40}, 0, true);
    Pointer({100, 100});
    EXPECT_EQ(slot.currentlyDragged, nullptr);
    Pointer({100, 100}, 0, false);
    slot.dragable = true;
    Pointer({40, 40}, 0, true);
    Pointer({100, 100});
    ASSERT_NE(slot.currentlyDragged, nullptr);
    slot.Owner().SetActive(false);
    EXPECT_EQ(slot.currentlyDragged, nullptr);
}

}  // namespace
}  // namespace uitest
