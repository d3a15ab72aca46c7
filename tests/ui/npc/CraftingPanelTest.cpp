// The crafting window through the widget tree: which recipe the chosen ingredients make,
// the clean-up of stale choices, room for the result and the bytes of the craft command.
#include <gtest/gtest.h>

#include "engine/widgets/LayoutGroup.hpp"
#include "player/items/SlotDragAndDrop.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/npc/UICrafting.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;
using Indices = std::vector<std::int32_t>;

class CraftingPanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        auto& holder = GameObject::Create("Crafting", &canvas->Owner());
        crafting = &holder.AddComponent<UICrafting>();
        crafting->panel = &Widget("CraftingPanel", {0, 0}, {400, 300}, &holder);
        crafting->ingredientSlotTemplate = "CraftingIngredientSlot";
        crafting->ingredientContent = &Widget("Ingredients", {0, 0}, {400, 60}, crafting->panel);
        crafting->ingredientContent->AddComponent<engine::LayoutGroup>().axis = engine::LayoutGroup::Axis::Horizontal;
        auto& result = Widget("Result", {0, 100}, {60, 60}, crafting->panel);
        crafting->resultSlotImage = result.GetComponent<engine::Image>();
        crafting->resultSlotToolTip = &result.AddComponent<UIShowToolTip>();
        crafting->craftButton = &ButtonAt("Craft", {0, 200}, crafting->panel);
        crafting->panel->SetActive(false);
        me = &MakeLocalPlayer("Alice");
        for (const char* name : {"철광석", "마력의 결정", "철광석", "체력 물약"}) me->InventoryAdd(SampleItem(name));
        me->InventoryAdd(ItemSlot());
    }
    void Choose(Indices chosen) {
        chosen.resize(6, -1);
        me->craftingIndices = chosen;
    }
    bool RecipeShown() const { return crafting->resultSlotToolTip->Enabled(); }

    UICrafting* crafting = nullptr;
    Player* me = nullptr;
};

TEST_F(CraftingPanelTest, IngredientsInAnyOrderMakeTheRecipeAndTheCraftSendsTheValidIndices) {
    Key(engine::Key::C);  // the default hot key opens the window
    ASSERT_TRUE(crafting->panel->ActiveSelf());
    struct Case {
        Indices chosen;
        bool recipe;
    };
    const Case cases[] = {
        {{0, 1, 2}, true}, {{2, 0, 1}, true}, {{-1, 1, -1, 0, 2}, true}, {{0, 1}, false},
        {{0, 1, 2, 3}, false},  // an ingredient the recipe does not use
        {{}, false},
    };
    for (const Case& c : cases) {
        Choose(c.chosen);
        Frame();
        EXPECT_EQ(RecipeShown(), c.recipe) << testing::PrintToString(c.chosen);
        EXPECT_EQ(crafting->resultSlotImage->color.a, c.recipe ? 1.0f : 0.0f);
        EXPECT_EQ(crafting->craftButton->interactable, c.recipe) << testing::PrintToString(c.chosen);
    }
    ASSERT_EQ(crafting->ingredientContent->ChildCount(), 6u);
    EXPECT_EQ(crafting->ingredientContent->Child(3).Name(), "3");

    Choose({-1, 1, -1, 0, 2});
    Frame();
    Click(crafting->craftButton->Owner());
    // The valid indices in slot order: u16 count, then packed ints.
    EXPECT_EQ(commands, (std::vector<SentCommand>{{"CmdCraft", {0x03, 0x00, 0x01, 0x00, 0x02}}}));
}

TEST_F(CraftingPanelTest, StaleChoicesClearOnlyWhileShownAndTheResultNeedsRoom) {
    Choose({0, 1, 2, 7});
    me->InventorySet(2, ItemSlot());  // the stack ran out
    Frame();
    EXPECT_EQ(me->craftingIndices, (Indices{0, 1, 2, 7, -1, -1}));  // hidden: left as it is
    crafting->panel->SetActive(true);
    Frame();
    EXPECT_EQ(me->craftingIndices, (Indices{0, 1, -1, -1, -1, -1}));
    auto* empty = crafting->ingredientContent->Child(2).GetComponent<UICraftingIngredientSlot>();
    EXPECT_FALSE(empty->tooltip->Enabled());
    EXPECT_FALSE(empty->dragAndDropable->dragable);
    EXPECT_EQ(empty->image->color, engine::Color::Clear());

    // The same inventory index cannot go into a second slot.
    EXPECT_TRUE(SlotDragAndDrop::Drop(*me, "OnDragAndDrop_InventorySlot_CraftingIngredientSlot", 0, 2));
    EXPECT_EQ(me->craftingIndices[2], -1);

    // Every slot full and no stack of the result: the result shows, the button stays off.
    me->InventorySet(2, SampleItem("철광석"));
    me->InventorySet(4, SampleItem("체력 물약"));
    Choose({0, 1, 2});
    Frame();
    EXPECT_TRUE(RecipeShown());
    EXPECT_FALSE(crafting->craftButton->interactable);
}

}  // namespace
}  // namespace uitest
