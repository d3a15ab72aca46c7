#pragma once
// The map server with players, for the actions between players (trade, party, loot):
//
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
//   Guilds(i) / Parties(i)           the guild and party syncs client i received, in order,
//   Sounds(i, kTargetX)              and how often it was told to play a sound.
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
#include "player/social/Trading.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"

namespace zarvo::test {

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
        // The ground drops, monsters and the configuration are made from their templates.
        engine::RegisterComponentTypes();
        RegisterWorldComponents();
        RegisterCreatureComponents();
        RegisterPresentationComponents();
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& e : logs.Entries()) std::printf("log: %s\n", e.message.c_str());
        MapServerWithPlayers::TearDown();
    }

    std::vector<Guild> Guilds(std::size_t i) { return Received<Guild>(i, player_wire::kTargetGuildSync.hash); }
    std::vector<Party> Parties(std::size_t i) { return Received<Party>(i, player_wire::kTargetPartySync.hash); }
    // How often client i was told to play the sound of a call without arguments.
    template <auto Method>
    std::size_t Sounds(std::size_t i, const engine::net::Remote<Method>& sound) {
        Settle();
        return CallsOf(i, sound.hash).size();
    }

    LogCapture logs;
};

}  // namespace zarvo::test
