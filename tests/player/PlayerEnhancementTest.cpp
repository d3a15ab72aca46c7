// Enhancement and evolution attempts as the owner's client sends them: costs taken by the
// attempt itself from the server's tables, outcomes drawn from the seeded source (the
// expected outcome replays the same draws), failures into the trash, the refusals that
// send nothing, and forged client values that change nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "tests/player/ItemTestSupport.hpp"
#include "world/tables/KanghwaTable.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

// In English these four are an enhancement stone, a warrior's long sword, iron ore and a crystal
// of magic power.
const char* const kStone = "강화석";
const char* const kSword = "전사의 장검";
const char* const kOre = "철광석";
const char* const kCrystal = "마력의 결정";

// A table where every level costs `stone` stones and `gold` gold with chance `p`.
KanghwaTable Uniform(std::int32_t stone, std::int32_t gold, float p, std::int32_t max = 12) {
    // The rows are written as text cells and go through Parse, so a table made here meets the same
    // checks as one read from a file. The cap stands in the row of level 0 and is blank in the
    // others.
    CSVReader::Table rows;
    for (int k = 0; k < KanghwaTable::Levels; ++k)
        rows.push_back({{"kanghwa", std::to_string(k)},
                        {"stone", std::to_string(stone)},
                        {"gold", std::to_string(gold)},
                        {"probability", std::to_string(p)},
                        {"max_kanghwa", k == 0 ? std::to_string(max) : ""}});
    std::string error;
    auto table = KanghwaTable::Parse(rows, error);
    EXPECT_TRUE(table) << error;
    return *table;
}

class PlayerEnhancementTest : public PlayerWithItems {
protected:
    // The sword at those levels, with its values computed.
    static ItemSlot Sword(std::int32_t kanghwa, std::int32_t jinhwa = 0) {
        // The bonus is computed after the levels are set because it depends on them. Comparing a
        // worn item with Sword(n) therefore checks level and bonus together.
        ItemSlot slot = SampleItem(kSword);
        slot.item.kanghwa = kanghwa;
        slot.item.jinhwa = jinhwa;
        slot.item.SetKanahwaDamage();
        return slot;
    }

    // Both tables are shared beyond a single test. Without this, later tests would run with the
    // costs, chances or options that one test put in.
    void TearDown() override {
        KanghwaTable::SetShared(std::nullopt);
        csOptionItem::SetTable(CSVReader::Read(csOptionItem::Resource));
        PlayerWithItems::TearDown();
    }
    // The enhancement or evolution results player p's client received since the last look.
    std::vector<bool> Kanghwa(std::size_t p) { return Unseen(p, kTargetKangwhaResult.hash); }
    std::vector<bool> Jinhwa(std::size_t p) { return Unseen(p, kTargetJinwhaResult.hash); }
    // Received returns all results since the start of the test, so the number already looked at is
    // kept and only the rest is returned. With three received and two seen, one comes back.
    std::vector<bool> Unseen(std::size_t p, std::uint32_t hash) {
        std::vector<bool> all = Received<bool>(p, hash);
        // The entry starts at 0 on the first look. It is held by reference so that the new count
        // is written back below.
        std::size_t& seen = seen_[{p, hash}];
        std::vector<bool> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return fresh;
    }
    // Keyed by player and call, so looking at enhancement results doesn't use up evolution
    // results. It starts empty in each test because the fixture object is new.
    std::map<std::pair<std::size_t, std::uint32_t>, std::size_t> seen_;
    // Player p holds exactly `items` and wears exactly `worn`, with an empty trash.
    void Arrange(std::size_t p, Slots items, Slots worn) {
        // Each slot is cleared before the new items go in, so leftover stones or a sword from the
        // case before can't affect this one. Gold is not touched; tests that depend on it set it
        // themselves.
        for (std::size_t i = 0; i < P(p).inventory().size(); ++i) P(p).InventorySet(i, {});
        for (std::size_t i = 0; i < P(p).equipment().size(); ++i) P(p).EquipmentSet(i, {});
        for (const auto& [i, slot] : items) P(p).InventorySet(i, slot);
        for (const auto& [i, slot] : worn) P(p).EquipmentSet(i, slot);
        P(p).setTrash({});
        // A refusal case may have left the player trading or dead, which would refuse the next
        // attempt as well.
        P(p).SetState("IDLE");
    }
};

TEST_F(PlayerEnhancementTest, TheShippedTableHasEveryLevel) {
    const KanghwaTable* table = KanghwaTable::Shared();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->maxKanghwa(), 12);
    for (int k = 0; k < KanghwaTable::Levels; ++k) ASSERT_NE(table->At(k), nullptr) << k;
    // Levels run from 0 to 12, and looking up a level on either side of that range gives null.
    EXPECT_EQ(table->At(13), nullptr);
    EXPECT_EQ(table->At(-1), nullptr);
}

TEST_F(PlayerEnhancementTest, MalformedTablesAreRefusedWhole) {
    const CSVReader::Table good = CSVReader::Parse(
        "kanghwa,stone,gold,probability,max_kanghwa\n0,1,1,0.5,12\n1,1,1,0.5,\n2,1,1,0.5,\n3,1,1,0.5,\n4,1,1,0.5,\n"
        "5,1,1,0.5,\n6,1,1,0.5,\n7,1,1,0.5,\n8,1,1,0.5,\n9,1,1,0.5,\n10,1,1,0.5,\n11,1,1,0.5,\n12,1,1,0.5,12\n");
    std::string error;
    // The unchanged table has to pass first; otherwise the refusals below could come from the base
    // data and not from the altered cell.
    ASSERT_TRUE(KanghwaTable::Parse(good, error)) << error;
    struct Case {
        const char* what;
        std::size_t row;
        const char* column;
        const char* cell;
    };
    // Each case alters one cell. "Level twice" also leaves level 3 missing, and in "no cap" the
    // last row still says 12, which does not make up for the blank in the first.
    const Case cases[] = {{"probability above 1", 3, "probability", "1.5"},
                          {"negative stones", 3, "stone", "-1"},
                          {"gold not a number", 3, "gold", "many"},
                          {"level twice", 3, "kanghwa", "2"},
                          {"level 13", 3, "kanghwa", "13"},
                          {"cap above 12", 0, "max_kanghwa", "13"},
                          {"caps disagree", 12, "max_kanghwa", "11"},
                          {"no cap", 0, "max_kanghwa", ""}};
    for (const Case& c : cases) {
        CSVReader::Table rows = good;
        rows[c.row][c.column] = c.cell;
        // Cleared so that a message found afterwards belongs to this case.
        error.clear();
        EXPECT_FALSE(KanghwaTable::Parse(rows, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    CSVReader::Table missing = good;
    // Takes away level 12, leaving twelve of the thirteen levels.
    missing.pop_back();
    EXPECT_FALSE(KanghwaTable::Parse(missing, error));
}

TEST_F(PlayerEnhancementTest, AnAttemptTakesItsCostsAndDrawsItsOutcome) {
    struct Case {
        const char* what;
        float p;
        std::int32_t max, level;
        std::int32_t wantLevel;  // after a success
    };
    // At or above the cap an attempt still costs its stones and gold and can succeed, but the
    // level stays where it is: 10 stays 10 and 11 stays 11.
    const Case cases[] = {
        {"11 to 12", 1.0f, 12, 11, 12},
        {"0 to 1", 1.0f, 12, 0, 1},
        {"held at the cap of 10", 1.0f, 10, 10, 10},
        {"above the cap of 10, not lowered", 1.0f, 10, 11, 11},
        {"forged chance 1.0 against 0.0", 0.0f, 12, 5, 6},
        {"forged chance against 0.5", 0.5f, 12, 5, 6},
    };
    const std::size_t p = Equipped("Alice", {});
    for (const Case& c : cases) {
        KanghwaTable::SetShared(Uniform(3, 250, c.p, c.max));
        Arrange(p, {{2, SampleItem(kStone, 10)}}, {{0, Sword(c.level)}});
        P(p).setGold(1000);
        // The copy gives the number the server will draw next without using it up. This holds
        // while an attempt makes exactly one draw and compares it with <=, so a new draw in the
        // attempt needs one here too.
        engine::Random probe = random;
        const bool success = probe.Value() <= c.p;

        Send(p, kCmdKanghwa, 0, 12, 1.0f);  // the client's cap and chance are not used
        // 10 - 3 = 7 stones and 1000 - 250 = 750 gold, checked before the branch because success
        // and failure cost the same.
        EXPECT_EQ(P(p).inventory()[2].amount, 7) << c.what;
        EXPECT_EQ(P(p).gold(), 750) << c.what;
        if (success) {
            // The comparison covers the whole slot, so the damage bonus has to match the new level
            // too.
            EXPECT_EQ(P(p).equipment()[0], Sword(c.wantLevel)) << c.what;
            EXPECT_TRUE(P(p).trash().IsEmpty()) << c.what;
        } else {
            EXPECT_EQ(P(p).trash(), Sword(c.level)) << c.what << ": the item waits in the trash";
            EXPECT_TRUE(P(p).equipment()[0].IsEmpty()) << c.what;
            // Checked apart from IsEmpty so that the emptied slot is known to keep no old level
            // behind.
            EXPECT_EQ(P(p).equipment()[0].item.kanghwa, 0) << c.what;
        }
        std::int32_t swords = P(p).trash().amount;
        for (const auto& s : P(p).equipment()) swords += s.IsEmpty() ? 0 : s.amount;
        EXPECT_EQ(swords, 1) << c.what << ": the sword exists once";
        // Exactly one result for each attempt; those of earlier cases have already been counted as
        // seen.
        EXPECT_EQ(Kanghwa(p), (std::vector<bool>{success})) << c.what;
    }
}

TEST_F(PlayerEnhancementTest, StonesAreTakenFromTheLastSlotBack) {
    // With a chance of 1 and no gold cost, the test depends only on how the five stones are
    // collected.
    KanghwaTable::SetShared(Uniform(5, 0, 1.0f));
    const std::size_t p = Equipped("Alice", {{2, SampleItem(kStone, 3)}, {8, SampleItem(kStone, 4)}}, {{0, Sword(0)}});
    EXPECT_EQ(P(p).getKanghwaStone(), 7);
    // The client sends a cap of 0 and a chance of 0, and the attempt still succeeds by the
    // server's table.
    Send(p, kCmdKanghwa, 0, 0, 0.0f);
    // Slot 8 gives all of its 4 stones and slot 2 the remaining one, which leaves 3 - 1 = 2 there.
    EXPECT_EQ(P(p).inventory()[8].amount, 0);
    EXPECT_EQ(P(p).inventory()[2].amount, 2);
    EXPECT_EQ(P(p).equipment()[0].item.kanghwa, 1);
    Settle();
    const auto calls = CallsOf(p, kTargetKangwhaResult.hash);
    ASSERT_EQ(calls.size(), 1u);
    // The single argument byte is the bool true.
    EXPECT_EQ(HexOf(calls[0].arguments), "01") << "the owner learns the result";
}

TEST_F(PlayerEnhancementTest, RefusedAttemptsChangeNothingAndSendNothing) {
    KanghwaTable::SetShared(Uniform(3, 100, 1.0f));
    struct Case {
        const char* what;
        std::int32_t index;
        ItemSlot worn;
        std::int32_t stones;
        std::int64_t gold;
        const char* state;
    };
    // Each case breaks one condition and meets the others. Two stones against a cost of 3 and 99
    // gold against 100 are each one short.
    const Case cases[] = {
        {"level 12", 0, Sword(12), 10, 1000, "IDLE"},  {"empty slot", 1, Sword(0), 10, 1000, "IDLE"},
        {"index 11", 11, Sword(0), 10, 1000, "IDLE"},  {"index -1", -1, Sword(0), 10, 1000, "IDLE"},
        {"two stones", 0, Sword(0), 2, 1000, "IDLE"},  {"99 gold", 0, Sword(0), 10, 99, "IDLE"},
        {"trading", 0, Sword(0), 10, 1000, "TRADING"}, {"dead", 0, Sword(0), 10, 1000, "DEAD"},
    };
    const std::size_t p = Equipped("Alice", {});
    for (const Case& c : cases) {
        Arrange(p, {{0, SampleItem(kStone, c.stones)}}, {{0, c.worn}});
        // Gold and state are set after Arrange, which puts the state back to IDLE.
        P(p).setGold(c.gold);
        P(p).SetState(c.state);
        // This is a copy taken before the commands, so later changes to the player don't reach it.
        const auto inventory = P(p).inventory();
        Send(p, kCmdKanghwa, c.index, 12, 1.0f);
        // No ore or crystals are held here, so an evolution has nothing to pay with in any of
        // these cases.
        Send(p, kCmdJinhwa, c.index, 1);
        EXPECT_EQ(P(p).inventory(), inventory) << c.what;
        EXPECT_EQ(P(p).equipment()[0], c.worn) << c.what;
        EXPECT_EQ(P(p).gold(), c.gold) << c.what;
        // A refusal sends no result at all, unlike a failed attempt, which reports false.
        EXPECT_TRUE(Kanghwa(p).empty()) << c.what;
        EXPECT_TRUE(Jinhwa(p).empty()) << c.what;
    }
}

TEST_F(PlayerEnhancementTest, EvolutionTakesBothMaterialsAndRollsItsOwnOption) {
    // Grade 2 to 3 asks 6 ore and 3 crystals (csv/grade).
    const std::size_t p =
        Equipped("Alice", {{1, SampleItem(kOre, 7)}, {4, SampleItem(kCrystal, 5)}}, {{0, Sword(0, 2)}});
    // Starting from the item as it is worn keeps the rest of it equal, so the later comparison
    // with the trash is exact.
    ItemSlot worn = P(p).equipment()[0];
    worn.item.opt1 = 1;  // damage
    worn.item.opt2 = 5;  // health
    P(p).EquipmentSet(0, worn);
    // The copy repeats the two draws of an evolution in their order: first the option, then the
    // chance of 0.4 for grade 2. Changing that order on either side would predict another outcome.
    engine::Random probe = random;
    const std::int32_t option = csOptionItem::AddOptionItem(worn, probe);
    const bool success = probe.Value() <= 0.4f;
    // Both branches below need an option that could be rolled.
    ASSERT_GT(option, 0);

    const std::int32_t forged = 3;  // a defense option, which a weapon never gets
    Send(p, kCmdJinhwa, 0, forged);
    // 7 - 6 = 1 ore is left and, below, 5 - 3 = 2 crystals, whatever the outcome.
    EXPECT_EQ(P(p).inventory()[1].amount, 1);
    EXPECT_EQ(P(p).inventory()[4].amount, 2);
    if (success) {
        EXPECT_EQ(P(p).equipment()[0].item.jinhwa, 3);
        // The option goes into the field of the grade reached: opt3 for grade 3 here and opt4 for
        // grade 4 in the next test.
        EXPECT_EQ(P(p).equipment()[0].item.opt3, option);
    } else {
        // The failed sword goes to the trash with its two earlier options still on it.
        EXPECT_EQ(P(p).trash(), worn);
        EXPECT_TRUE(P(p).equipment()[0].IsEmpty());
    }
    EXPECT_NE(option, forged);
    EXPECT_EQ(Jinhwa(p), (std::vector<bool>{success}));
}

TEST_F(PlayerEnhancementTest, EvolutionOutcomesFollowTheGradeChance) {
    // Grade 3 succeeds with 0.3: over repeated attempts both outcomes show, each as drawn.
    const std::size_t p = Equipped("Alice", {}, {});
    int successes = 0, failures = 0;
    // Ends once both outcomes have shown, after 20 attempts at most. With a chance of 0.3, twenty
    // failures in a row have odds of about 0.7^20, or 0.0008.
    for (int attempt = 0; attempt < 20 && (successes == 0 || failures == 0); ++attempt) {
        // Exactly the materials of one attempt, supplied again each time, so both slots must be
        // empty afterwards.
        P(p).InventorySet(0, SampleItem(kOre, 8));
        P(p).InventorySet(1, SampleItem(kCrystal, 4));
        P(p).EquipmentSet(0, Sword(0, 3));
        // A failure leaves its sword in the trash, so it is emptied before the next attempt.
        P(p).setTrash({});
        engine::Random probe = random;
        // The option is drawn for an equal sword, because the choice depends on the item as well
        // as on the random source.
        const std::int32_t option = csOptionItem::AddOptionItem(Sword(0, 3), probe);
        const bool success = probe.Value() <= 0.3f;
        Send(p, kCmdJinhwa, 0, 0);
        if (success) {
            ++successes;
            EXPECT_EQ(P(p).equipment()[0].item.jinhwa, 4);
            EXPECT_EQ(P(p).equipment()[0].item.opt4, option);
        } else {
            ++failures;
            EXPECT_EQ(P(p).trash(), Sword(0, 3));
            EXPECT_TRUE(P(p).equipment()[0].IsEmpty());
            EXPECT_EQ(P(p).equipment()[0].item.jinhwa, 0);
        }
        EXPECT_TRUE(P(p).inventory()[0].IsEmpty() && P(p).inventory()[1].IsEmpty()) << "spent either way";
    }
    EXPECT_GT(successes, 0);
    EXPECT_GT(failures, 0);

    // Grade 4 is the last: refused, the item stays equipped.
    P(p).InventorySet(0, SampleItem(kOre, 8));
    // The materials are there again, so the refusal can only come from the grade.
    P(p).InventorySet(1, SampleItem(kCrystal, 4));
    P(p).EquipmentSet(0, Sword(0, 4));
    Send(p, kCmdJinhwa, 0, 0);
    EXPECT_EQ(P(p).equipment()[0], Sword(0, 4));
    EXPECT_EQ(P(p).inventory()[0].amount, 8);
}

TEST_F(PlayerEnhancementTest, EvolutionNeedsOneStackOfEachMaterialOrCostsNothing) {
    // Grade 0 to 1 asks 2 ore and 1 crystal.
    struct Case {
        const char* what;
        ItemSlot a, b, c;
    };
    ItemSlot enhancedOre = SampleItem(kOre, 5);
    // The level sets this stack apart from plain ore, yet it pays the cost in the accepted case
    // below.
    enhancedOre.item.kanghwa = 1;  // still ore by name
    // In the first row the two stacks add up to the 2 ore needed, but neither holds that many
    // alone, so the attempt is refused.
    const Case refused[] = {
        {"ore split 1 + 1", SampleItem(kOre, 1), SampleItem(kOre, 1), SampleItem(kCrystal, 3)},
        {"no crystal", SampleItem(kOre, 5), {}, {}},
        {"a name that only contains the material", SampleItem("강화석", 5), SampleItem(kCrystal, 3), {}},
    };
    const std::size_t p = Equipped("Alice", {});
    for (const Case& c : refused) {
        Arrange(p, {{0, c.a}, {1, c.b}, {2, c.c}}, {{0, Sword(0)}});
        const auto inventory = P(p).inventory();
        Send(p, kCmdJinhwa, 0, 0);
        EXPECT_EQ(P(p).inventory(), inventory) << c.what;
        EXPECT_EQ(P(p).equipment()[0], Sword(0)) << c.what;
        EXPECT_TRUE(Jinhwa(p).empty()) << c.what;
    }
    Arrange(p, {{0, enhancedOre}, {1, SampleItem(kCrystal, 1)}}, {{0, Sword(0)}});
    Send(p, kCmdJinhwa, 0, 0);
    // 5 - 2 = 3 ore remain and the single crystal is used up. Both hold for either outcome, so no
    // draw has to be predicted here.
    EXPECT_EQ(P(p).inventory()[0].amount, 3);
    EXPECT_TRUE(P(p).inventory()[1].IsEmpty());
}

TEST_F(PlayerEnhancementTest, NoPossibleOptionIsAFailedEvolutionWithoutCost) {
    // Only damage options: a sword that has one can take no other.
    csOptionItem::SetTable(
        CSVReader::Parse("introduce,type,value,Weapon,Helmat,Armor,Pants,Glove,Boots,Earring,Necklace,Belt,Ring\n"
                         "a,damage,5,1,0,0,0,0,0,0,0,0,0\nb,damage,10,1,0,0,0,0,0,0,0,0,0\n"));
    ItemSlot worn = Sword(0, 1);
    // Both rows of the table are damage options and the sword already carries option 1, so no
    // other kind is left to roll.
    worn.item.opt1 = 1;
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kOre, 9)}, {1, SampleItem(kCrystal, 9)}}, {{0, worn}});
    // Read back after equipping, so the comparison uses the item as the player holds it.
    worn = P(p).equipment()[0];
    Send(p, kCmdJinhwa, 0, 2);
    EXPECT_EQ(P(p).equipment()[0], worn);
    EXPECT_EQ(P(p).inventory()[0].amount, 9);
    EXPECT_EQ(P(p).inventory()[1].amount, 9);
    // Unlike a refusal, this reports a failure to the client. Unlike a failed draw, the sword
    // stays on and nothing is spent.
    EXPECT_EQ(Jinhwa(p), (std::vector<bool>{false}));
}

// Costs are taken by the attempt itself, so these separate commands must leave the stacks as they
// are, even though the player holds enough to pay.
TEST_F(PlayerEnhancementTest, PaymentCommandsTakeNothing) {
    const std::size_t p = Equipped("Alice", {{0, SampleItem(kStone, 5)}, {1, SampleItem(kOre, 5)}});
    const auto inventory = P(p).inventory();
    Send(p, kCmdDecreseKanghwaStone, 3);
    Send(p, kCmdDecreseInventoryMaterial, std::string(kOre), 2);
    EXPECT_EQ(P(p).inventory(), inventory);
}

TEST_F(PlayerEnhancementTest, SetKanhwaDamageRecomputesEveryEquippedItem) {
    ItemSlot stale = Sword(5);
    // The sword keeps level 5 with a bonus of 0, and the command has to bring the bonus back to
    // what the level gives.
    stale.item.kanghwa_damageBonus = 0;
    const std::size_t p = Equipped("Alice", {}, {{0, stale}});
    Send(p, kCmdSetKanhwaDamage);
    EXPECT_EQ(P(p).equipment()[0], Sword(5));
}

}  // namespace
}  // namespace zarvo::test
