// The list and the pool over a template row of the widget tree: rows shown and hidden by
// each fill, copies made in the template's current state, the pool's order, and the
// checked and unchecked row look-ups.
#include <stdexcept>
#include <string>
#include <vector>

#include "screens/kit/GenericPool.hpp"
#include "screens/kit/GenericUIList.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo::screenstest {
namespace {

// Gives each test an empty layout group and a way to build a template row with a label and a
// toggle. The lists and pools under test make their copies from that row.
class ListAndPoolTest : public ScreensTest {
protected:
    // Adds a new row under the list on each call, so SetUp must have run first. A test that needs
    // the same row twice has to keep the reference.
    engine::GameObject& Template() {
        auto& row = Widget("Row", *list);
        LabelIn("Name", row).text = "template";
        auto& toggle = ToggleIn("Pick", row);
        // Points at an object inside the row itself, so a copy can be checked to refer to its own
        // checkmark and not the template's.
        toggle.checkmark = &Widget("Check", toggle.Owner());
        return row;
    }
    static std::vector<std::string> Shown(const UIListRows& rows) {
        std::vector<std::string> seen;
        for (engine::GameObject* row : rows.Rows())
            seen.push_back(row->ActiveSelf() ? row->GetComponentInChildren<engine::Label>(true)->text : "-");
        return seen;
    }
    void SetUp() override {
        ScreensTest::SetUp();
        list = &Widget("List", *canvas);
    }
    engine::GameObject* list = nullptr;
};

TEST_F(ListAndPoolTest, AFillShowsOneRowPerItemAndHidesTheRest) {
    GenericUIList<std::string> rows(Template(), *list);
    const auto name = std::function<void(const std::string&, engine::GameObject&)>(
        [](const std::string& item, engine::GameObject& row) {
            row.GetComponentInChildren<engine::Label>(true)->text = item;
        });
    struct Case {
        std::vector<std::string> items;
        std::vector<std::string> shown;
    };
    // The fills run on one list, so their order matters. Three items make three rows, "d" reuses
    // the first and hides two, the empty fill hides all three, and the last shows two again
    // without making more.
    const std::vector<Case> fills = {
        {{"a", "b", "c"}, {"a", "b", "c"}},
        {{"d"}, {"d", "-", "-"}},
        {{}, {"-", "-", "-"}},
        {{"e", "f"}, {"e", "f", "-"}},
    };
    for (const auto& fill : fills) {
        rows.Generate<engine::GameObject>(fill.items, name);
        EXPECT_EQ(Shown(rows), fill.shown);
    }
    int visited = 0;
    rows.Iterate<engine::Toggle>([&](engine::Toggle&) { ++visited; });
    EXPECT_EQ(visited, 3) << "hidden rows are visited too";
    EXPECT_EQ(rows.GetObjectAt(2).Parent(), list) << "copies go under the layout group";
    // The largest fill had three items, so 2 is the last valid index.
    EXPECT_THROW(rows.GetObjectAt(3), std::out_of_range);
    // The last fill wrote "f" into the second row. The hidden third row still holds "c" from the
    // first fill.
    EXPECT_EQ(rows.FindObject<engine::Label>([](const engine::Label& l) { return l.text == "f"; }),
              rows.GetObjectAt(1).GetComponentInChildren<engine::Label>(true));
}

TEST_F(ListAndPoolTest, CopiesTakeTheTemplateInItsCurrentStateWithInnerReferencesOnTheirOwnParts) {
    GenericUIList<int, engine::Toggle> rows(Template(), *list);
    // A single item uses the template itself, so these changes are written into the object that
    // later copies are made from.
    rows.Generate(std::vector<int>{1}, std::function<void(const int&, engine::Toggle&)>([](const int&, engine::Toggle& t) {
                      t.SetIsOnWithoutNotify(true);
                      t.Owner().Parent()->GetComponentInChildren<engine::Label>(true)->text = "written";
                  }));
    // The second item needs a copy. This filler writes nothing, so the text and the toggle state
    // checked below can only come from the template.
    rows.Generate(std::vector<int>{1, 2}, std::function<void(const int&, engine::Toggle&)>([](const int&, engine::Toggle&) {}));
    engine::GameObject* copy = rows.GetObjectAt(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponentInChildren<engine::Label>(true)->text, "written");
    auto* toggle = copy->GetComponentInChildren<engine::Toggle>(true);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(toggle->checkmark->Parent(), &toggle->Owner()) << "the copy's checkmark is its own";
    // With a component type given, the look-up returns a pointer and answers null past the end,
    // where the plain list above throws.
    EXPECT_EQ(rows.GetObjectAt(2), nullptr);
    // Both toggles are on, the second through copying, so the search must return the first match
    // in row order.
    EXPECT_EQ(rows.FindComponent([](const engine::Toggle& t) { return t.IsOn(); }),
              rows.GetObjectAt(0)->GetComponentInChildren<engine::Toggle>(true));
}

TEST_F(ListAndPoolTest, ThePoolHandsOutTheTemplateThenCopiesLastStoredFirst) {
    engine::GameObject& row = Template();
    auto* original = row.GetComponentInChildren<engine::Toggle>(true);
    GenericPool<engine::Toggle> pool(original);
    EXPECT_FALSE(original->Owner().ActiveSelf()) << "the template is hidden";
    engine::Toggle* first = pool.GetResource();
    engine::Toggle* second = pool.GetResource();
    // The template is handed out first, and a copy is made only once it is in use.
    EXPECT_EQ(first, original);
    EXPECT_NE(second, original);
    EXPECT_FALSE(second->Owner().ActiveSelf()) << "GetResource does not show";
    second->Owner().SetActive(true);
    pool.Store(second);
    // Stored last, so it comes out first. The pool works as a stack.
    pool.Store(first);
    EXPECT_FALSE(second->Owner().ActiveSelf());
    EXPECT_EQ(pool.GetResource(), first);
    EXPECT_EQ(pool.GetResource(), second);
    pool.Store(first);
    // Puts one object back so that Cleanup has something to forget. The next request must then
    // make a new copy.
    pool.Cleanup();
    EXPECT_NE(pool.GetResource(), first);
    EXPECT_FALSE(first->IsDestroyed()) << "Cleanup leaves the objects";

    // With true as the second argument the template is kept back, so even the first request gets a
    // copy.
    GenericPool<engine::Toggle> fresh(original, true);
    EXPECT_NE(fresh.GetResource(), original);
    EXPECT_THROW(GenericPool<engine::Toggle>(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace zarvo::screenstest
