// Two people playing together through the real processes: the master with its spawner
// and both map servers, as ./run.sh starts them, and two real clients in windows on one
// display, each driven by its own UI script. The scripts meet by waiting for what the
// other's action shows.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/system/PlayWorldFixture.hpp"
#include "tests/system/Translations.hpp"

namespace systemtest {
namespace {

constexpr const char* kPassword = "secret99";

const Person kA{"garam01", "가람빛"};
const Person kB{"narae02", "나래솔"};
constexpr const char* kGuild = "새벽별";

// From the title through the log-in to the character list, then into the Village.
std::string Enter(const Person& p) { return LogInAndEnter(p.account, kPassword) + "move 20 700\nframes 10\n"; }

class TwoPlayersSystemTest : public PlayWorldTest {
protected:
    void Create(const Person& p) { PlayWorldTest::Create(p, kPassword); }
    // The content as it ships, except that the first enhancement always succeeds (it
    // succeeds 19 times in 20, and a failure takes the sword, and with it the detail
    // window the script goes on to close).
    void BeforeServersStart() override {
        const std::filesystem::path table = UseContentCopy() / "csv" / "kanghwa.csv";
        std::string text;
        {
            std::ifstream in(table, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string first = "\n0,1,100,0.95,12";
        const std::size_t at = text.find(first);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, first.size(), "\n0,1,100,1,12");
        std::ofstream(table, std::ios::binary | std::ios::trunc) << text;
    }
};

// The screenshot NAME, the pointer moved off the panels first (no highlight, no tooltip).
std::string Shot(const std::string& name) { return "move 20 700\nframes 3\nshot " + name + "\n"; }

// Walks to the NPC NAME the way a person does: a click targets it, a second click walks
// into reach (the walk itself shows nothing to wait for).
std::string Walk(const std::string& npc) {
    return "click \"@" + npc + "\"\nuntil @TargetPanel shows \"" + npc + "\"\nclick \"@" + npc + "\"\nwait 4\n";
}
// ... and a click within reach opens its dialogue.
std::string Talk(const std::string& npc) {
    return Walk(npc) + "click \"@" + npc + "\"\nuntil @NpcDialoguePanel 10\n";
}

// A drag of the slot FROM onto the slot TO, as a person does it with the mouse.
std::string Drag(const std::string& from, const std::string& to) {
    return "move @" + from + "\ndown\nmove @" + to + "\nup\n";
}

TEST_F(TwoPlayersSystemTest, TwoPlayersMeetTradeAndUseThePanels) {
    Create(kA);
    Create(kB);
    ASSERT_FALSE(HasFailure());
    // What the actions need beyond a new Warrior's sword and two potions, written before
    // either enters: gold for both, and for B a stone to enhance with and the sample
    // recipe's ingredients, each in a slot of its own.
    Exec("UPDATE characters SET gold = 1000 WHERE name IN ('" + kA.character + "', '" + kB.character + "')");
    const auto put = [&](const Person& p, int slot, const char* item, int amount) {
        Exec("INSERT OR REPLACE INTO character_inventory (character, slot, name, amount, petHealth, petLevel, "
             "petExperience) VALUES ('" + p.character + "', " + std::to_string(slot) + ", '" + item + "', " +
             std::to_string(amount) + ", 0, 1, 0)");
    };
    put(kB, 3, "강화석", 1);
    put(kB, 4, "철광석", 1);
    put(kB, 5, "철광석", 1);
    put(kB, 6, "마력의 결정", 1);

    // A targets B (clicks pass through the own character), invites it into a party, then
    // asks it to trade and offers a healing potion and 50 gold; looks at its panels; founds
    // a guild at the Guild Master, invites B once B has come there too, and accepts the
    // sample quest at the Elder.
    const std::string a = Enter(kA) + "until @" + kB.character + R"( 60
frames 10
click @)" + kB.character + R"(
until @TargetPanel shows ")" + kB.character + R"("
until @PartyInviteButton on
click @PartyInviteButton
until @PartyHudPanel 30
click @partyShortcut
until @PartyPanel
)" + Shot("a-party") + R"(
click @PartyPanelClose
until not @PartyPanel
until @TradeButton on 10
click @TradeButton
until @TradingPanel 30
until @InventoryContent/2
)" + Drag("InventoryContent/2", "TradeMyContent/0") + R"(
click @TradeMyGold
text "50"
frames 5
click @TradeLock
until @TradeOtherStatus shows "[수락됨]" 30
until @TradeAccept on
)" + Shot("a-trade") + R"(
click @TradeAccept
until not @TradingPanel 30
)" + Shot("a-after-trade") + R"(
click @InventoryContent/0
until @InventoryDetailPanel
)" + Shot("a-item-detail") + R"(
click @InventoryDetailClose
click @InventoryPanelClose
until not @InventoryPanel
click @skillsShortcut
until @SkillsPanel
)" + Shot("a-skills") + R"(
click @SkillsPanelClose
)" + Talk("Guild Master") + R"(
)" + Shot("a-npc-dialogue") + R"(
click @NpcGuildButton
until @NpcGuildPanel
click @NpcGuildName
text ")" + kGuild + R"("
until @NpcGuildCreate on
click @NpcGuildCreate
click @)" + kB.character + R"(
until @TargetPanel shows ")" + kB.character + R"("
click @guildShortcut
until @GuildName shows ")" + kGuild + R"(" 10
until @GuildInviteButton on 120
click @GuildInviteButton
until @GuildCurrent shows "2" 30
)" + Shot("a-guild") + R"(
click @GuildPanelClose
)" + Talk("Elder") + R"(
click @NpcQuestsButton
until @NpcQuestsPanel
until @NpcQuestAction on
)" + Shot("a-npc-quests") + R"(
click @NpcQuestAction
until @QuestStatusText shows "슬라임 사냥" 10
click @NpcQuestsPanelClose
until not @NpcQuestsPanel
click @questsShortcut
until @QuestsPanel
)" + Shot("a-quests") + R"(
click @QuestsPanelClose
until not @QuestsPanel
wait 1
quit
)";
    // B accepts both, locks and accepts first; then equips its sword by drag and drop,
    // enhances it once, crafts the sample recipe, buys a potion from the Shopkeeper (its
    // third good), drops the stack it joined on the sell slot and sells one of the two by
    // typing the amount, and walks to the Guild Master to join A's guild.
    const std::string b = Enter(kB) + R"(
until @PartyInvitePanel 60
)" + Shot("b-party-invite") + R"(
click @PartyInviteAccept
until @PartyHudPanel 10
until @TradeRequestPanel 30
)" + Shot("b-trade-request") + R"(
click @TradeRequestAccept
until @TradingPanel 10
until @TradeOtherStatus shows "[확정됨]" 30
until @TradeOtherGold shows "50"
click @TradeLock
until @TradeAccept on
click @TradeAccept
until not @TradingPanel 30
)" + Shot("b-after-trade") + R"(
click @equipmentShortcut
until @EquipmentPanel
until @InventoryContent/0
)" + Drag("InventoryContent/0", "EquipmentContent/0") + R"(
until @EquipmentContent/0/KanghwaOverlay 10
click @EquipmentContent/0
until @EquipmentDetailPanel
until @EquipmentKanghwaButton on
)" + Shot("b-equipment") + R"(
click @EquipmentKanghwaButton
until @PopupPanel 10
frames 2
shot b-kanghwa
click @PopupClose
click @EquipmentDetailClose
click @EquipmentPanelClose
until not @EquipmentPanel
click @craftingShortcut
until @CraftingPanel
)" + Drag("InventoryContent/4", "CraftingIngredients/0") + Drag("InventoryContent/5", "CraftingIngredients/1") +
                            Drag("InventoryContent/6", "CraftingIngredients/2") + R"(
until @CraftingButton on 10
)" + Shot("b-crafting") + R"(
click @CraftingButton
until not @CraftingButton on 10
)" + Shot("b-crafted") + R"(
click @CraftingPanelClose
click @InventoryPanelClose
until not @InventoryPanel
)" + Talk("Shopkeeper") + R"(
click @NpcTradingButton
until @NpcTradingPanel
until @NpcTradingContent/2
click @NpcTradingContent/2
until @NpcTradingItemName shows "체력 물약"
until @NpcBuyButton on
)" + Shot("b-npc-shop") + R"(
click @NpcBuyButton
until @InventoryContent/1/AmountOverlay 10
)" + Drag("InventoryContent/1", "NpcSellSlot") + R"(
until @NpcSellAmount shows "2"
until @NpcSellCosts shows "14"
click @NpcSellAmount
key press Backspace
frames 2
text "1"
until @NpcSellCosts shows "7"
until @NpcSellButton on
)" + Shot("b-sell-one") + R"(
click @NpcSellButton
until not @InventoryContent/1/AmountOverlay 10
)" + Shot("b-after-sale") + R"(
click @NpcTradingPanelClose
click @InventoryPanelClose
until not @InventoryPanel
)" + Walk("Guild Master") + R"(
until @GuildInvitePanel 120
)" + Shot("b-guild-invite") + R"(
click @GuildInviteAccept
until not @GuildInvitePanel
click @guildShortcut
until @GuildName shows ")" + kGuild + R"(" 10
until @GuildCurrent shows "2" 10
wait 2
quit
)";
    WindowClient ca(a, ClientArgs());
    WindowClient cb(b, ClientArgs());
    // Both clients and the master are read at once: a pipe left unread would stall its
    // writer. The master's reader waits for both characters' saves as they leave.
    int exitA = -1, exitB = -1;
    bool bothSaved = false;
    {
        std::jthread readA([&] { exitA = Finish(ca.Process()); });
        std::jthread readB([&] { exitB = Finish(cb.Process()); });
        std::jthread readMaster([&] {
            for (int i = 0; i < 10 && !bothSaved; ++i)
                bothSaved = master_->WaitForOutput("saved:" + kA.character) &&
                            master_->WaitForOutput("saved:" + kB.character);
        });
    }
    EXPECT_EQ(exitA, 0) << ca.Output();
    EXPECT_EQ(exitB, 0) << cb.Output();
    EXPECT_TRUE(bothSaved) << master_->Output();
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    if (HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();

    // The party as both saw it: B's request pop-up names A, A's window lists both.
    EXPECT_TRUE(Shows(cb.Shown("b-party-invite"), "InGameHUD/PartyInvite/PartyInvitePanel/PartyInviteName\tlabel\t" +
                                                      kA.character));
    const std::string party = ca.Shown("a-party");
    EXPECT_TRUE(Shows(party, "InGameHUD/Party/PartyPanel/PartyCurrent\tlabel\t2")) << party;
    EXPECT_TRUE(Shows(party, "InGameHUD/PartyHUD/PartyHudPanel/UIPartyHUDMemberSlot/HudMemberName\tlabel\t" + kB.character)) << party;
    // The trade: B saw A's locked offer of 50 gold; A saw B's acceptance.
    const std::string trade = ca.Shown("a-trade");
    EXPECT_TRUE(Shows(trade, "InGameHUD/Trading/TradingPanel/TradeOtherStatus\tlabel\t[수락됨]")) << trade;
    EXPECT_TRUE(Shows(trade, "InGameHUD/Trading/TradingPanel/TradeMyStatus\tlabel\t[확정됨]")) << trade;
    EXPECT_TRUE(Shows(trade, "InGameHUD/Trading/TradingPanel/TradeMyGold\tinput\t50")) << trade;
    EXPECT_TRUE(Shows(cb.Shown("b-after-trade"), "InGameHUD/Inventory/InventoryWindows/InventoryPanel/InventoryGold\tlabel\t1,050"));
    // The enhancement's answer: success, or (one time in twenty) the sword in the trash.
    const std::string kanghwa = cb.Shown("b-kanghwa");
    const bool enhanced = Shows(kanghwa, "InGameHUD/Popup/PopupPanel/PopupMessage\tlabel\t" + Korean("KANGWHA_SUCCESS"));
    EXPECT_TRUE(enhanced || Shows(kanghwa, "InGameHUD/Popup/PopupPanel/PopupMessage\tlabel\t" + Korean("KANGWHA_FAIL")))
        << kanghwa;
    EXPECT_TRUE(Shows(cb.Shown("b-equipment"),
                      "InGameHUD/Equipment/EquipmentWindows/EquipmentDetailPanel/EquipmentKanghwaPanel/"
                      "EquipmentReqGold\tlabel\t100"));
    EXPECT_TRUE(Shows(cb.Shown("b-crafting"), "InGameHUD/Crafting/CraftingPanel/CraftingButton\tbutton\ton"));
    // The amount typed over the dropped pair of potions: one, for one potion's price.
    const std::string sellOne = cb.Shown("b-sell-one");
    for (const char* line : {"NpcSellAmount\tinput\t1", "NpcSellCosts\tlabel\t7"})
        EXPECT_TRUE(Shows(sellOne, std::string("InGameHUD/NpcTrading/NpcTradingWindows/NpcTradingPanel/") + line))
            << line << "\n" << sellOne;

    // Each panel against its reference image, over the panel's own area (the world
    // around it lives its own life).
    const engine::RectF kInventory{700, 120, 380, 420};
    const struct {
        const WindowClient& client;
        const char* shot;
        std::vector<engine::RectF> areas;
    } panels[] = {
        {ca, "a-party", {{440, 120, 380, 470}, {10, 260, 200, 44}}},  // window and HUD list
        {cb, "b-party-invite", {{440, 200, 400, 140}}},
        {cb, "b-trade-request", {{440, 200, 400, 140}}},
        {ca, "a-trade", {{300, 120, 380, 420}, kInventory}},
        {ca, "a-item-detail", {{420, 120, 280, 380}, kInventory}},
        {cb, "b-equipment", {{110, 120, 260, 300}, {378, 100, 320, 380}, kInventory}},  // with the enhancement area
        {cb, "b-crafting", {{300, 140, 380, 280}, kInventory}},
        {ca, "a-skills", {{400, 100, 480, 500}}},
        {ca, "a-npc-dialogue", {{440, 120, 400, 400}}},
        {ca, "a-guild", {{400, 100, 460, 480}}},
        {ca, "a-npc-quests", {{440, 100, 400, 360}}},
        {ca, "a-quests", {{440, 100, 400, 460}}},
        {cb, "b-npc-shop", {{20, 120, 380, 370}, {410, 120, 280, 380}, kInventory}},  // goods, detail, bag
        {cb, "b-guild-invite", {{440, 200, 400, 140}}},
    };
    for (const auto& p : panels) {
        const auto image = p.client.Shot(p.shot);
        ASSERT_EQ(image.width, 1280) << p.shot;
        float area = 0;
        for (const auto& r : p.areas) area += r.w * r.h;
        const int off = DifferingPixels(image, p.shot, {}, p.areas);
        EXPECT_GE(off, 0) << "tests/system/reference/" << p.shot << ".png is missing";
        EXPECT_LE(off, int(area / 500)) << p.shot << " differs from tests/system/reference/" << p.shot << ".png";
    }

    // The database holds every result.
    const auto gold = [&](const Person& p) { return Query("SELECT gold FROM characters WHERE name = '" + p.character + "'"); };
    const auto slot = [&](const char* table, const Person& p, int i) {
        return Query(std::string("SELECT name || ' x' || amount || ' +' || kanghwa FROM ") + table +
                     " WHERE amount > 0 AND character = '" + p.character + "' AND slot = " + std::to_string(i));
    };
    EXPECT_EQ(gold(kA), "850") << "50 gold went to B, the guild cost 100";
    EXPECT_EQ(gold(kB), "927") << "50 from A; the enhancement cost 100, the potion bought 30, one sold 7";
    for (const Person& p : {kA, kB})
        EXPECT_EQ(Query("SELECT guild FROM characters WHERE name = '" + p.character + "'"), kGuild) << p.character;
    EXPECT_EQ(Query(std::string("SELECT name FROM guild_info WHERE name = '") + kGuild + "'"), kGuild);
    EXPECT_EQ(Query("SELECT name || ' ' || completed FROM character_quests WHERE character = '" + kA.character + "'"),
              "슬라임 사냥 0") << "the sample quest, accepted";
    EXPECT_EQ(slot("character_inventory", kA, 2), "(none)") << "the traded potion";
    EXPECT_EQ(slot("character_inventory", kB, 7), "체력 물약 x1 +0") << "the potion from A, in B's first free slot";
    EXPECT_EQ(slot("character_inventory", kB, 0), "강화석 x1 +0") << "the crafted stone, in the sword's slot";
    EXPECT_EQ(slot("character_inventory", kB, 1), "체력 물약 x1 +0") << "bought one, sold one of two";
    for (int i : {3, 4, 5, 6}) EXPECT_EQ(slot("character_inventory", kB, i), "(none)") << "spent: slot " << i;
    EXPECT_EQ(slot("character_equipment", kB, 0), enhanced ? "전사의 장검 x1 +1" : "(none)");
    EXPECT_EQ(Query("SELECT name FROM character_inventory WHERE amount > 0 AND character = '" + kA.character +
                    "' AND slot = 0"),
              "전사의 장검") << "A kept its sword";

    // Nothing made, nothing lost: over both characters, gold fell by the enhancement's and
    // the guild's 100 each and the potion's 30, and rose by the 7 the shop paid for one; the
    // potions moved, one came from the shop and one went back, and the stone spent was made
    // again from the ore and the crystal.
    EXPECT_EQ(Query("SELECT SUM(gold) FROM characters WHERE name IN ('" + kA.character + "', '" + kB.character + "')"),
              std::to_string(2000 - 100 - 100 - 30 + 7));
    const auto total = [&](const char* item) {
        return Query(std::string("SELECT COALESCE(SUM(amount), 0) FROM (SELECT name, amount, character FROM "
                                 "character_inventory UNION ALL SELECT name, amount, character FROM "
                                 "character_equipment) WHERE name = '") +
                     item + "' AND character IN ('" + kA.character + "', '" + kB.character + "')");
    };
    EXPECT_EQ(total("체력 물약"), "4");
    EXPECT_EQ(total("강화석"), "1");
    EXPECT_EQ(total("철광석"), "0");
    EXPECT_EQ(total("마력의 결정"), "0");
    EXPECT_EQ(total("전사의 장검"), enhanced ? "2" : "1") << "a failed enhancement leaves the sword in the trash";
}

}  // namespace
}  // namespace systemtest
