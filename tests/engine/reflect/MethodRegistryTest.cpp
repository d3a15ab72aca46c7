// Methods by name: calls with checked arguments, prefix hooks in registration order from a
// cache, a failing hook stopping the rest, static hooks and inherited methods.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/MethodRegistry.hpp"

namespace enginetest {
namespace {

using engine::MethodCallError;
using engine::MethodRegistry;

// Checks the method registry with small classes whose methods record that they ran, so a test can
// read back which methods were called, with which values and in which order. Each test registers
// methods under a type, then calls them on an object by exact name or by a shared prefix. The
// registrations are static state that outlives a test, so the fixture forgets three of the types
// before each one. Knight is not among them and is cleared by the one test that uses it.
struct Slots {
    virtual ~Slots() = default;
    std::vector<std::string> calls;
    void OnDragAndDrop_Inventory_Equip(int from, int to) {
        calls.push_back("drop " + std::to_string(from) + "->" + std::to_string(to));
    }
    // The reference is not const, so a caller must pass a string that can be written to; the
    // refused calls below rely on this.
    void Rename(std::string& name) const { name += "!"; }
};
struct Player : Slots {};

struct Item {
    // Points at a vector the test owns, which must outlive the calls on the item. The static and
    // the broken hook do not touch it, so they need no vector.
    std::vector<std::string>* calls;
    void ToolTip_Name(std::string& tip, int amount) {
        tip += "[name]";
        calls->push_back("name " + std::to_string(amount));
        ++amount;  // its own copy: the next hook sees the caller's value
    }
    // Has the same parameters as the hooks but lacks their prefix, so a wrong prefix match would
    // show up as "other" in the calls.
    void Other(std::string&, int) { calls->push_back("other"); }
    void ToolTip_Price(std::string& tip, int amount) {
        tip += "[price]";
        calls->push_back("price " + std::to_string(amount));
    }
    void ToolTip_Broken(std::string&, int) { throw std::runtime_error("broken hook"); }
    void ToolTip_Last(std::string&, int) { calls->push_back("last"); }
    // Shared by the whole program and not reset by the fixture, so a test sets it to 0 before
    // counting.
    static inline int initialized = 0;
    static void ToolTip_Static(std::string& tip, int) {
        ++initialized;
        tip += "[static]";
    }
};

class MethodRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        MethodRegistry::Clear(typeid(Slots));
        MethodRegistry::Clear(typeid(Player));
        MethodRegistry::Clear(typeid(Item));
    }
};

TEST_F(MethodRegistryTest, CallsByNameWithCheckedArguments) {
    // Both methods are declared in Slots, so &Player::Rename has the type of a Slots member; the
    // owning type has to come from the template argument.
    MethodRegistry::Register<Player>()
        .Method("OnDragAndDrop_Inventory_Equip", &Player::OnDragAndDrop_Inventory_Equip)
        .Method("Rename", &Player::Rename);
    Player player;
    // Slots has a virtual destructor, so the object behind the reference can be identified as a
    // Player. Nothing is registered for Slots itself here, so a lookup by the reference's type
    // would find no method.
    Slots& asBase = player;  // the object's own type decides
    EXPECT_TRUE(MethodRegistry::InvokeByName(asBase, "OnDragAndDrop_Inventory_Equip", 3, 7));
    EXPECT_EQ(player.calls, (std::vector<std::string>{"drop 3->7"}));
    // An unknown name is reported by a false result, while a known name with unfitting arguments
    // throws.
    EXPECT_FALSE(MethodRegistry::InvokeByName(player, "OnDragAndDrop_Equip_Inventory", 3, 7));

    std::string name = "kel";
    EXPECT_TRUE(MethodRegistry::InvokeByName(player, "Rename", name));
    EXPECT_EQ(name, "kel!");

    // Wrong count, wrong type, and a temporary or constant where the callee writes.
    const std::string constant = "x";
    EXPECT_THROW(MethodRegistry::InvokeByName(player, "OnDragAndDrop_Inventory_Equip", 3), MethodCallError);
    // 7L is a long: arguments must match the parameter type exactly, even where C++ itself would
    // convert.
    EXPECT_THROW(MethodRegistry::InvokeByName(player, "OnDragAndDrop_Inventory_Equip", 3, 7L), MethodCallError);
    EXPECT_THROW(MethodRegistry::InvokeByName(player, "Rename", std::string("tmp")), MethodCallError);
    EXPECT_THROW(MethodRegistry::InvokeByName(player, "Rename", constant), MethodCallError);
    try {
        MethodRegistry::InvokeByName(player, "OnDragAndDrop_Inventory_Equip", 3, std::string("7"));
        ADD_FAILURE() << "a call with a text for an int went through";
    } catch (const MethodCallError& e) {
        // The whole text is compared, so the message must name the method, its parameters and the
        // types that were passed.
        EXPECT_STREQ(e.what(),
                     "OnDragAndDrop_Inventory_Equip(int, int) called with (int, std::string) "
                     "(reference parameters need a non-const lvalue)");
    }
    // Still only "drop 3->7": the refused calls threw before the method body ran.
    EXPECT_EQ(player.calls.size(), 1u);
}

TEST_F(MethodRegistryTest, PrefixHooksRunInRegistrationOrderFromACachedList) {
    MethodRegistry::Register<Item>()
        .Method("ToolTip_Price", &Item::ToolTip_Price)
        .Method("Other", &Item::Other)
        .Method("ToolTip_Static", &Item::ToolTip_Static)
        .Method("ToolTip_Name", &Item::ToolTip_Name);
    // Kept as a reference, not a copy, because the checks further down expect later registrations
    // to appear in this same list.
    const auto& hooks = MethodRegistry::GetMethodsByPrefix(typeid(Item), "ToolTip_");
    ASSERT_EQ(hooks.size(), 3u);
    EXPECT_EQ(hooks[0]->Name(), "ToolTip_Price");
    EXPECT_EQ(hooks[1]->Name(), "ToolTip_Static");
    EXPECT_EQ(hooks[2]->Name(), "ToolTip_Name");
    EXPECT_EQ(&MethodRegistry::GetMethodsByPrefix(typeid(Item), "ToolTip_"), &hooks);  // found once
    EXPECT_TRUE(MethodRegistry::GetMethodsByPrefix(typeid(Item), "OnDeath_").empty());

    std::vector<std::string> calls;
    Item item{&calls};
    std::string tip;  // shared by every hook
    int amount = 5;   // copied for each
    Item::initialized = 0;
    MethodRegistry::InvokeMany(&item, "ToolTip_", tip, amount);
    // The order is that of registration, not of the alphabet or the class declaration, and Other
    // in between is left out.
    EXPECT_EQ(tip, "[price][static][name]");
    EXPECT_EQ(calls, (std::vector<std::string>{"price 5", "name 5"}));
    EXPECT_EQ(amount, 5);
    EXPECT_EQ(Item::initialized, 1);

    // A method registered later joins the cached list, in order; a name registered again
    // is replaced in place.
    MethodRegistry::Register<Item>()
        .Method("ToolTip_Last", &Item::ToolTip_Last)
        .Method("ToolTip_Price", &Item::ToolTip_Name);
    // Four, not five: ToolTip_Last is new, while the second ToolTip_Price takes over the existing
    // entry.
    ASSERT_EQ(hooks.size(), 4u);
    EXPECT_EQ(hooks[3]->Name(), "ToolTip_Last");
    calls.clear();
    MethodRegistry::InvokeMany(&item, "ToolTip_", tip, amount);
    // The first entry is still named ToolTip_Price but now runs ToolTip_Name. It records 5 and
    // raises its own copy to 6; the same method in third place records 5 again, so each hook gets
    // a fresh copy.
    EXPECT_EQ(calls, (std::vector<std::string>{"name 5", "name 5", "last"}));

    // A forgotten type has no hooks left, though its list was in use.
    MethodRegistry::Clear(typeid(Item));
    calls.clear();
    MethodRegistry::InvokeMany(&item, "ToolTip_", tip, amount);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MethodRegistryTest, AFailingHookStopsTheLaterOnesAndReachesTheCaller) {
    MethodRegistry::Register<Item>()
        .Method("ToolTip_Name", &Item::ToolTip_Name)
        .Method("ToolTip_Broken", &Item::ToolTip_Broken)
        .Method("ToolTip_Last", &Item::ToolTip_Last);
    std::vector<std::string> calls;
    Item item{&calls};
    std::string tip;
    int amount = 1;
    EXPECT_THROW(MethodRegistry::InvokeMany(&item, "ToolTip_", tip, amount), std::runtime_error);
    // The hook before the failing one has done its work and nothing undoes it; ToolTip_Last would
    // have added "last".
    EXPECT_EQ(calls, (std::vector<std::string>{"name 1"}));
}

TEST_F(MethodRegistryTest, StaticHooksNeedNoObjectButInstanceHooksDo) {
    MethodRegistry::Register<Item>().Method("ToolTip_Static", &Item::ToolTip_Static);
    std::string tip;
    int amount = 0;
    Item::initialized = 0;
    // The cast gives the null pointer a type, and that type alone selects the hooks.
    MethodRegistry::InvokeMany(static_cast<Item*>(nullptr), "ToolTip_", tip, amount);
    EXPECT_EQ(Item::initialized, 1);

    MethodRegistry::Register<Item>().Method("ToolTip_Name", &Item::ToolTip_Name);
    // The type now also has a hook that needs an object, so the same null pointer is refused with
    // an exception.
    EXPECT_THROW(MethodRegistry::InvokeMany(static_cast<Item*>(nullptr), "ToolTip_", tip, amount), MethodCallError);
}

struct Padding {
    virtual ~Padding() = default;
    double filler[4] = {};
};
// Padding comes first with its virtual table pointer and four doubles. A Knight address used as a
// Slots address without adjustment would land in that data instead of in calls.
struct Knight : Padding, Slots {};  // Slots sits at an offset inside Knight

TEST_F(MethodRegistryTest, InheritedMethodsAreCalledOnTheRightSubobject) {
    MethodRegistry::Register<Slots>().Method("OnDragAndDrop_Inventory_Equip", &Slots::OnDragAndDrop_Inventory_Equip);
    MethodRegistry::Register<Knight>().Inherit<Slots>();
    Knight knight;
    EXPECT_TRUE(MethodRegistry::InvokeByName(knight, "OnDragAndDrop_Inventory_Equip", 1, 2));
    EXPECT_EQ(knight.calls, (std::vector<std::string>{"drop 1->2"}));
    // The fixture does not clear Knight, so its registration would otherwise stay for later tests.
    MethodRegistry::Clear(typeid(Knight));
}

}  // namespace
}  // namespace enginetest
