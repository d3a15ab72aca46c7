// The store purchase's receipt path on a map server over a real SQLite file: a purchase is
// granted from the server's own product table once per transaction, against a receipt that
// the store's public key verifies and that names the player's account; a replayed, forged
// or foreign receipt, or an unknown product, is refused, logged, and changes neither the
// player nor the database; goods that do not fit wait, and the same receipt is granted once
// there is room.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/StoreKeys.hpp"
#include "engine/store/StoreReceipt.hpp"
#include "tests/zones/StoredMapFixture.hpp"
#include "world/tables/csMagicItem.hpp"
#include "world/tables/csOptionItem.hpp"
#include "zones/MallGrants.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;
using engine::store::StoreReceipt;
using engine::store::StoreReceipts;

constexpr const char* kAccount = "hero@zarvo";
constexpr const char* kStone = "강화석";
constexpr const char* kPotion = "체력 물약";

// Sets up a map server with one warrior and a real signing key, so receipts are signed and
// verified as in play. Redeem sends the player's command and returns the outcomes, and the other
// helpers read the database directly, so memory and file can be compared.
class StoreGrantsTest : public StoredMapTest {
protected:
    void SetUp() override {
        StoredMapTest::SetUp();
        // The map server reads the store's public key from the data folder, as a local
        // deployment has it after the stand-in's first start.
        const char* old = std::getenv("ZARVO_DATA_DIR");
        // The value is copied because the pointer from getenv may no longer be valid once setenv
        // has changed the variable.
        if (old) oldDataDir = old;
        ::setenv("ZARVO_DATA_DIR", folder.Path().c_str(), 1);
        ::unsetenv(engine::store::StoreKeys::EnvironmentVariable);
        std::string error;
        // The key is created in the folder that ZARVO_DATA_DIR now names, so the public key the
        // server looks up there belongs to this private key.
        key = engine::store::StoreKeys::LoadOrCreatePrivate(folder.Path(), error);
        ASSERT_TRUE(key) << error;
        config->saleItems = {kStone, "순간이동 주문서"};
        config->saleItem_midEquip = {"전사의 장검", "궁수의 활", "마법사의 지팡이", "철 갑옷"};
        // Built only after the data folder, the key and the sale lists are in place.
        grants = std::make_unique<MallGrants>(store);
        PlayerServices::Current().storeGrants = grants.get();

        CharacterData data;
        data.name = "Hero";
        data.account = kAccount;
        data.className = "Warrior";
        data.map = "Village";
        Database::ExecuteNonQuery("INSERT INTO account_info VALUES (@name, 'Hero', NULL, NULL, 0, 0, 0)",
                                  {{"@name", kAccount}});
        ASSERT_EQ(Database::CharacterCreate(data, 5), CharacterCreateResult::Created);
        hero = AddPlayer("Hero", "Warrior", [](Player& p) {
            p.account = kAccount;
            // Gives the player three more empty slots, so that a purchase has somewhere to go.
            for (int i = 0; i < 3; ++i) p.InventoryAdd(ItemSlot());
        });
    }
    void TearDown() override {
        // The service pointer is cleared before the object it points to is destroyed.
        PlayerServices::Current().storeGrants = nullptr;
        grants.reset();
        // The environment belongs to the whole process, so the earlier value is put back, or the
        // variable is removed if there was none.
        if (oldDataDir) ::setenv("ZARVO_DATA_DIR", oldDataDir->c_str(), 1);
        else ::unsetenv("ZARVO_DATA_DIR");
        StoredMapTest::TearDown();
    }

    std::string Receipt(const std::string& product, const std::string& transaction,
                        const std::string& account = kAccount) {
        // The purchase time is fixed, so the stored row can be compared with an exact value. If
        // signing fails, the receipt is an empty string.
        return StoreReceipts::Sign({product, transaction, account, 1767225600}, *key).value_or("");
    }
    // Sends the grant request and runs the database's answers; the outcomes answered since.
    std::vector<std::int32_t> Redeem(const std::string& product, const std::string& transaction,
                                     const std::string& receipt) {
        // Answers from earlier requests stay in the recorded calls, so only those after this count
        // belong to this one. The result is a list, so a missing or a doubled answer fails the
        // comparison too.
        const std::size_t before = CallsOf(hero, kTargetStorePurchaseResult.hash).size();
        Send(hero, kCmdRedeemStorePurchase, product, transaction, receipt);
        Pump(3);
        Settle();
        std::vector<std::int32_t> outcomes;
        const auto calls = CallsOf(hero, kTargetStorePurchaseResult.hash);
        for (std::size_t i = before; i < calls.size(); ++i) {
            const auto [id, outcome, granted] =
                DecodeArguments<std::string, std::int32_t, std::vector<std::int32_t>>(calls[i].arguments);
            EXPECT_EQ(id, transaction);
            outcomes.push_back(outcome);
            // Keeps the item hashes of the latest answer for the equipment pack test; each further
            // answer overwrites them.
            lastGranted = granted;
        }
        return outcomes;
    }
    std::int64_t Rows() { return Database::ExecuteScalar("SELECT Count(*) FROM store_grants").AsInt64(); }
    std::int64_t StoredGold() { return Database::CharacterLoad("Hero")->gold; }
    // Adds up the amounts of all slots with this name, so an item split over several stacks is
    // counted in full.
    std::int64_t StoredCount(const std::string& item) {
        std::int64_t n = 0;
        const CharacterData stored = *Database::CharacterLoad("Hero");
        for (const CharacterItem& slot : stored.inventory)
            if (slot.name == item) n += slot.amount;
        return n;
    }

    std::optional<std::string> oldDataDir;
    std::optional<engine::crypto::Ed25519::PrivateKey> key;
    std::unique_ptr<MallGrants> grants;
    std::size_t hero = 0;
    std::vector<std::int32_t> lastGranted;
};

// The outcome numbers as they arrive in the answer to the client; 3 does not occur in these tests.
constexpr std::int32_t kGranted = 0, kAlready = 1, kFull = 2, kRefused = 4;

TEST_F(StoreGrantsTest, EachReceiptIsGrantedOnceAndAnyOtherChangesNothing) {
    const std::string valid = Receipt("zarvo_gold_52000", "t-1");
    // A second key pair signs a receipt whose product, transaction and account are all in order,
    // so its signature is the only thing that can fail.
    const auto forger = engine::crypto::Ed25519::Generate();
    const std::string forged =
        StoreReceipts::Sign({"zarvo_gold_52000", "t-2", kAccount, 1767225600}, forger->privateKey).value();
    struct Case {
        const char* what;
        std::string product, transaction, receipt;
        std::int32_t outcome;
        std::int64_t gold;  // in memory and in the database afterwards
        std::int64_t rows;  // of store_grants
        const char* logged;
    };
    // The cases run in this order on one player and one database, so the totals carry over: the
    // first raises the gold to 52000 and the rows to 1, and each later one must leave both
    // unchanged. The replay depends on the valid case before it.
    const Case cases[] = {
        {"valid", "zarvo_gold_52000", "t-1", valid, kGranted, 52000, 1, "Store purchase t-1 of Hero: zarvo_gold_52000 granted"},
        {"replayed", "zarvo_gold_52000", "t-1", valid, kAlready, 52000, 1, "a replayed receipt, granted before"},
        {"forged signature", "zarvo_gold_52000", "t-2", forged, kRefused, 52000, 1, "signature does not verify"},
        {"another account's", "zarvo_gold_52000", "t-3", Receipt("zarvo_gold_52000", "t-3", "thief@zarvo"), kRefused,
         52000, 1, "the receipt is of another account"},
        {"unknown product", "zarvo_gold_99", "t-4", Receipt("zarvo_gold_99", "t-4"), kRefused, 52000, 1,
         "unknown product zarvo_gold_99"},
        {"another purchase's receipt", "zarvo_gold_1000000", "t-1", valid, kRefused, 52000, 1,
         "the receipt is of another purchase"},
        {"old command", "", "", "", -1, 52000, 1, "CmdItemMallBuyGold of Hero (amount 52000) refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A negative outcome marks the case that goes out as raw bytes and gets no purchase
        // answer, so only the log, the gold and the rows are checked.
        if (c.outcome < 0) {
            // The old gold command on the client's word alone, as a forged packet carries it
            // (on net id 7: 09 00 05 00 FB BE E0 AF 57 07 F9 C2 30), for this player's id.
            Bytes payload{0xFB, 0xBE, 0xE0, 0xAF, 0x57};
            // The id is appended as one byte, a form that the wire format has only for values up
            // to 240.
            ASSERT_LE(NetId(P(hero)), 240u);
            payload.push_back(static_cast<std::uint8_t>(NetId(P(hero))));
            payload.insert(payload.end(), {0xF9, 0xC2, 0x30});
            SendRaw(hero, payload, engine::net::kReliableChannel);
        } else {
            EXPECT_EQ(Redeem(c.product, c.transaction, c.receipt), std::vector<std::int32_t>{c.outcome});
        }
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_EQ(P(hero).gold(), c.gold);
        // The gold in memory is checked before this and the file after it, so a write still in the
        // queue is included in the comparison.
        Pump(2);
        EXPECT_EQ(StoredGold(), c.gold);
        EXPECT_EQ(Rows(), c.rows);
    }
    const DbRow row = Database::ExecuteReader("SELECT transaction_id, product, account, character, purchased "
                                              "FROM store_grants")[0];
    EXPECT_EQ(row.Text(0), "t-1");
    EXPECT_EQ(row.Text(1), "zarvo_gold_52000");
    EXPECT_EQ(row.Text(2), kAccount);
    EXPECT_EQ(row.Text(3), "Hero");
    EXPECT_EQ(row.Int64(4), 1767225600);
    // The popups of the whole run are compared, so the replay and the refusals must not have sent
    // one.
    EXPECT_EQ(Received<bool>(hero, kTargetItemBuyResult.hash), std::vector<bool>{true}) << "the one grant's popup";
}

TEST_F(StoreGrantsTest, GoodsThatDoNotFitWaitAndTheSameReceiptIsGrantedOnceThereIsRoom) {
    const ItemSlot potions = SampleItem(kPotion, 1);
    // With a potion in every slot, the stones find neither an empty slot nor a stack of their own
    // kind.
    for (std::size_t i = 0; i < P(hero).inventory().size(); ++i) P(hero).InventorySet(i, potions);
    const std::string receipt = Receipt("zarvo_kanghwa_20", "t-stones");
    EXPECT_EQ(Redeem("zarvo_kanghwa_20", "t-stones", receipt), std::vector<std::int32_t>{kFull});
    EXPECT_TRUE(Logged("Store purchase t-stones of Hero: zarvo_kanghwa_20 waits: inventory full"));
    // No row is written for goods that wait; a row would make the second attempt below count as
    // already granted.
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(StoredCount(kStone), 0);
    EXPECT_EQ(Received<bool>(hero, kTargetItemBuyResult.hash), std::vector<bool>{false});

    // Slot 1 is the only free one, so all 20 stones must land there.
    P(hero).InventorySet(1, ItemSlot());
    EXPECT_EQ(Redeem("zarvo_kanghwa_20", "t-stones", receipt), std::vector<std::int32_t>{kGranted});
    EXPECT_EQ(P(hero).inventory()[1].item.name(), kStone);
    EXPECT_EQ(P(hero).inventory()[1].amount, 20);
    EXPECT_EQ(StoredCount(kStone), 20) << "saved with the grant's row";
    EXPECT_EQ(Rows(), 1);
    // The same receipt has now had the outcomes full, granted and already granted, and the last
    // must not add to the 20 stones.
    EXPECT_EQ(Redeem("zarvo_kanghwa_20", "t-stones", receipt), std::vector<std::int32_t>{kAlready});
    EXPECT_EQ(StoredCount(kStone), 20);
}

TEST_F(StoreGrantsTest, AnEquipmentPackGrantsThePiecesOfThePlayersClassWithRolledOptionsOrMagic) {
    struct Case {
        const char* what;
        const char* product;
        std::vector<std::string> pool;  // the pack's pool in GameConfig
        std::vector<std::string> pieces;  // what the warrior gets
        std::int32_t jinhwa;
        int options;  // rolled, of different types
        bool magic;
    };
    // In the first case the pool has four items and the bow is left out for the warrior, so three
    // are granted; in the second the bow and the staff are left out and two remain. The expected
    // pieces keep the order of the pool.
    const Case cases[] = {
        {"low, mixed classes", "zarvo_low_equip4", {"전사의 장검", "철 갑옷", "궁수의 활", "가죽 투구"},
         {"전사의 장검", "철 갑옷", "가죽 투구"}, 1, 1, false},
        {"mid", "zarvo_mid_equip4", {"전사의 장검", "궁수의 활", "마법사의 지팡이", "철 갑옷"},
         {"전사의 장검", "철 갑옷"}, 2, 2, false},
        {"low, a magic piece", "zarvo_low_equip4", {"레어 장검"}, {"레어 장검"}, 0, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the inventory, so that the pieces fit and the stored list holds nothing but this
        // pack.
        for (std::size_t i = 0; i < P(hero).inventory().size(); ++i) P(hero).InventorySet(i, ItemSlot());
        // Both pools get the same list, so it does not matter here which of them the product draws
        // from.
        config->saleItem_lowEquip = config->saleItem_midEquip = c.pool;
        // Each case needs its own transaction, since a repeated one would be answered as already
        // granted.
        const std::string transaction = "t-pack-" + std::to_string(++n);
        EXPECT_EQ(Redeem(c.product, transaction, Receipt(c.product, transaction)),
                  std::vector<std::int32_t>{kGranted});
        std::vector<std::string> named;
        // The answer carries hashes, which are looked up in the item table to compare names in
        // order.
        for (std::int32_t hash : lastGranted) named.push_back(ScriptableItem::dict().Find(hash)->name);
        EXPECT_EQ(named, c.pieces) << "the answer names the pieces for the popup";
        const CharacterData stored = *Database::CharacterLoad("Hero");
        std::vector<std::string> saved;
        for (const CharacterItem& piece : stored.inventory) {
            saved.push_back(piece.name);
            EXPECT_EQ(piece.jinhwa, c.jinhwa) << piece.name;
            // One rolled option fills only opt1 and two fill both, so with c.options at 1 opt1
            // must be above 0 and opt2 must not.
            EXPECT_EQ(piece.opt1 > 0, c.options >= 1) << piece.name;
            EXPECT_EQ(piece.opt2 > 0, c.options >= 2) << piece.name;
            if (c.options == 2) EXPECT_FALSE(csOptionItem::isSameType(piece.opt1, piece.opt2)) << piece.name;
            // An id of 0 counts as a magic row, so the test is for 0 or more.
            EXPECT_EQ(piece.magic_id >= 0, c.magic) << piece.name;
        }
        EXPECT_EQ(saved, c.pieces) << "saved with the grant";
        if (c.magic) {
            // Its magic values are its magic row's.
            const Item& granted = P(hero).inventory()[0].item;
            ASSERT_TRUE(csMagicItem::GetData(granted.magic_id));
            // The expected item is rebuilt from the plain item data with only the magic id taken
            // over. Its values are then computed by the two calls below, and the whole item is
            // compared, so any field that differs fails the test.
            Item expected(*granted.data());
            expected.magic_id = granted.magic_id;
            expected.GetMagicValue();
            expected.SetKanahwaDamage();
            EXPECT_EQ(granted, expected);
        }
    }
    EXPECT_EQ(Rows(), 3);
    // The sound comes once per pack and not per piece: the three packs hold 3 + 2 + 1 = 6 pieces
    // but give 3 calls.
    EXPECT_EQ(CallsOf(hero, kTargetCatchDropItem.hash).size(), 3u) << "the pickup sound";
    // Packs name their pieces in the purchase answer, so the buy result that gold and stones send
    // must not appear as well.
    EXPECT_TRUE(CallsOf(hero, kTargetItemBuyResult.hash).empty());
}

}  // namespace
}  // namespace zarvo::test
