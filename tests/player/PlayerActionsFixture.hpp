#pragma once
// The map server with players, for the actions between players (trade, party, loot):
//
//   Send(i, kCmdX, args..)           the wire table's sender on client i's copy, on the
//                                    reliable channel 0, then waits until the server has
//                                    read it: the client sends one-shot, state-changing
//                                    commands reliably and the server takes every command
//                                    on either channel (an unreliable send, or fence, may
//                                    be dropped under load).
//   AddTrader(name, x, gold, slots)  a player at (x, 0) with 30 inventory slots, the given
//                                    ones filled from the start, that much gold, the
//                                    "Player" tag and the sample ground drop templates.
//   Ground<T>(template, at)          a ground drop made from its object template.
//   Step()                           one frame, then the trade transitions of the server
//                                    state machine for every player whose own update did
//                                    not make them: TradeStarted enters "TRADING" facing
//                                    the partner, TradeDone cleans up and goes "IDLE".
//   StartTrade(a, b)                 a invites b (b targeted), b accepts, both trade.
//   DeadMonster(at, gold, loot)      a dead monster's body holding that gold and those slots.
//   GoldTotal() / ItemTotals()       the gold, and the items by template name and amount,
//                                    of every player (inventory and equipment).
//   sent                             the guild and party syncs and the drop sounds sent,
//                                    by player name, in order, then passed on to the
//                                    layer's remotes (targeted calls travel unreliably:
//                                    these tests check what is sent, the wire tests how).
//   logs                             every log line of the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/SceneReader.hpp"
#include "player/Trading.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"

namespace zarvo::test {

// Records the guild and party syncs as the bodies send them, and passes every call on.
class RecordingRemotes : public IPlayerRemotes {
public:
    explicit RecordingRemotes(IPlayerRemotes& next) : next_(next) {}
    void RpcUsedItem(Player& p, const Item& item) override { next_.RpcUsedItem(p, item); }
    void TargetGuildSync(Player& p, const Guild& guild) override {
        guilds[p.Owner().Name()].push_back(guild);
        next_.TargetGuildSync(p, guild);
    }
    void TargetPartySync(Player& p, const Party& party) override {
        parties[p.Owner().Name()].push_back(party);
        next_.TargetPartySync(p, party);
    }
    void TargetWarpEffect(Player& p) override { next_.TargetWarpEffect(p); }
    void TargetItemBuyResult(Player& p, bool b) override { next_.TargetItemBuyResult(p, b); }
    void TargetKangwhaResult(Player& p, bool b) override { next_.TargetKangwhaResult(p, b); }
    void TargetJinwhaResult(Player& p, bool b) override { next_.TargetJinwhaResult(p, b); }
    void TargetDropItem(Player& p) override {
        ++drops[p.Owner().Name()];
        next_.TargetDropItem(p);
    }
    void TargetCatchDropItem(Player& p) override {
        ++catches[p.Owner().Name()];
        next_.TargetCatchDropItem(p);
    }

    std::map<std::string, std::vector<Guild>> guilds;
    std::map<std::string, std::vector<Party>> parties;
    std::map<std::string, int> drops, catches;  // the sound calls

private:
    IPlayerRemotes& next_;
};

class PlayerActionsFixture : public MapServerWithPlayers {
protected:
    static constexpr std::int32_t kSlots = 30;
    // Item templates of the sample content.
    static constexpr const char* kPotion = "체력 물약";  // stacks to 50
    static constexpr const char* kManaPotion = "마나 물약";
    static constexpr const char* kJelly = "슬라임 젤리";
    static constexpr const char* kStone = "강화석";
    static constexpr const char* kSword = "전사의 장검";
    static constexpr const char* kRing = "은 반지";
    static constexpr const char* kCharm = "귀속 부적";  // not tradable
    using Slots = std::vector<std::pair<std::size_t, ItemSlot>>;

    template <auto Method, class... A>
    void Send(std::size_t i, const engine::net::Remote<Method>& remote, A&&... args) {
        engine::net::Remote<Method> reliable = remote;
        reliable.channel = 0;
        Player* copy = CopyOf(i, i);
        ASSERT_NE(copy, nullptr);
        ClientSide(C(i));
        const bool sent = reliable.Send(*copy, std::forward<A>(args)...);
        ServerSide();
        ASSERT_TRUE(sent) << remote.name;
        // What the client sent before on the reliable channel has been read once this has.
        const std::uint32_t id = C(i).connectionId;
        const int want = serverFences[id] + 1;
        ASSERT_TRUE(C(i).client.Connection()->Send(kFence, {}, 0));
        ASSERT_TRUE(Until([&] { return serverFences[id] >= want; }));
    }
    std::size_t AddTrader(const std::string& name, float x, std::int64_t gold, const Slots& slots = {}) {
        return AddPlayer(name, "Warrior", [&](Player& p) {
            // What the player templates give: the tag ground drops look for, drop templates.
            p.Owner().SetTag("Player");
            p.templateDropHealingPotion = "DropHealingPotion";
            p.templateDropManaPotion = "DropManaPotion";
            p.templateDropEquipment = "DropEquipment";
            p.templateDropKanghwaStone = "DropStone";
            p.templateDropMaterial = "DropMaterial";
            p.Owner().SetPosition({x, 0, 0});
            for (std::int32_t i = 0; i < kSlots; ++i) p.InventoryAdd(ItemSlot{});
            for (const auto& [index, slot] : slots) p.InventorySet(index, slot);
            p.setGold(gold);
        });
    }

    void Step() {
        Frame();
        for (const Entry& e : players) {
            Player& p = *e.player;
            if (p.state() != Trading::kTrading && Trading::TradeStarted(p)) {
                p.SetState(Trading::kTrading);
                p.setTarget(Trading::FindPartner(p));
            } else if (Trading::TradeDone(p)) {
                Trading::Cleanup(p);
                p.SetState(Entity::kIdle);
            }
        }
    }

    void StartTrade(std::size_t a, std::size_t b) {
        P(a).setTarget(&P(b));
        Send(a, player_wire::kCmdTradeRequestSend);
        Send(b, player_wire::kCmdTradeRequestAccept);
        Step();
        ASSERT_EQ(P(a).state(), Trading::kTrading);
        ASSERT_EQ(P(b).state(), Trading::kTrading);
    }

    // A dead monster at `at` whose body holds `gold` and `loot` (set after its death, so
    // nothing of it fell to the ground).
    Monster& DeadMonster(engine::Vector3 at, std::int64_t gold, const std::vector<ItemSlot>& loot = {}) {
        engine::GameObject& object = engine::GameObject::Create("Body");
        object.SetPosition(at);
        Monster& m = object.AddComponent<Monster>();
        m.respawn = false;
        m.deathTime = 1000;
        m.lootGoldMin = m.lootGoldMax = 0;
        Frame();
        m.setHealth(0);
        Frame();
        Frame();
        m.setGold(gold);
        for (const ItemSlot& slot : loot) m.InventoryAdd(slot);
        return m;
    }

    // A ground drop made from its object template at `at`.
    template <class T>
    static T& Ground(const std::string& templateName, engine::Vector3 at) {
        std::string error;
        engine::GameObject* object = engine::SceneReader::Instantiate(templateName, at, error);
        EXPECT_NE(object, nullptr) << error;
        return *object->GetComponent<T>();
    }

    std::int64_t GoldTotal() const {
        std::int64_t total = 0;
        for (const Entry& e : players) total += e.player->gold();
        return total;
    }
    std::map<std::string, std::int64_t> ItemTotals() const {
        std::map<std::string, std::int64_t> totals;
        auto add = [&](const std::vector<ItemSlot>& slots) {
            for (const ItemSlot& s : slots)
                if (!s.IsEmpty()) totals[s.item.name()] += s.amount;
        };
        for (const Entry& e : players) {
            add(e.player->inventory());
            add(e.player->equipment());
        }
        std::erase_if(totals, [](const auto& t) { return t.second == 0; });
        return totals;
    }

    bool Logged(const std::string& line) const {
        for (const auto& e : logs.Entries())
            if (e.message == line) return true;
        return false;
    }

    void SetUp() override {
        MapServerWithPlayers::SetUp();
        PlayerServices::Current().remotes = &sent;
        // The ground drops, monsters and the configuration are made from their templates.
        engine::RegisterComponentTypes();
        RegisterWorldComponents();
        RegisterCreatureComponents();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& e : logs.Entries()) std::printf("log: %s\n", e.message.c_str());
        MapServerWithPlayers::TearDown();
    }

    LogCapture logs;
    RecordingRemotes sent{remotes};
};

}  // namespace zarvo::test
