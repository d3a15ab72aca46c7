#pragma once
// The map server with players, for the actions between players (trade, party, loot):
//
//   AddTrader(name, x, gold, slots)  a player at (x, 0) with 30 inventory slots, the given
//                                    ones filled from the start, and that much gold.
//   Step()                           one frame, then the trade transitions of the server
//                                    state machine for every player whose own update did
//                                    not make them: TradeStarted enters "TRADING" facing
//                                    the partner, TradeDone cleans up and goes "IDLE".
//   StartTrade(a, b)                 a invites b (b targeted), b accepts, both trade.
//   DeadMonster(at, gold, loot)      a dead monster's body holding that gold and those slots.
//   GoldTotal() / ItemTotals()       the gold, and the items by template name and amount,
//                                    of every player plus `extraGold` / `extraItems` that a
//                                    test counts elsewhere (a monster's body, the ground).
//   LastCallRecord<R>(i, hash)       the record of the last such call client i received.
//   logs                             every log line of the test.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/net/NetStreams.hpp"
#include "player/Trading.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/player/PlayerTestSupport.hpp"

namespace zarvo::test {

class PlayerActionsFixture : public MapServerWithPlayers {
protected:
    static constexpr std::int32_t kSlots = 30;
    using Slots = std::vector<std::pair<std::size_t, ItemSlot>>;

    std::size_t AddTrader(const std::string& name, float x, std::int64_t gold, const Slots& slots = {}) {
        return AddPlayer(name, "Warrior", [&](Player& p) {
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

    std::int64_t GoldTotal() const {
        std::int64_t total = extraGold;
        for (const Entry& e : players) total += e.player->gold();
        return total;
    }
    std::map<std::string, std::int64_t> ItemTotals() const {
        std::map<std::string, std::int64_t> totals = extraItems;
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

    // The record that the last call of `hash` to client i carried; none when it got none.
    template <class R>
    std::optional<R> LastCallRecord(std::size_t i, std::uint32_t hash) {
        Settle();
        for (auto it = Calls(i).rbegin(); it != Calls(i).rend(); ++it) {
            if (it->hash != hash) continue;
            engine::NetworkReader r(it->arguments);
            engine::NetReadStream stream(r);
            R record{};
            stream.Record(record);
            return record;
        }
        return std::nullopt;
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
    }
    void TearDown() override {
        if (HasFailure())
            for (const auto& e : logs.Entries()) std::printf("log: %s\n", e.message.c_str());
        MapServerWithPlayers::TearDown();
    }

    LogCapture logs;
    std::int64_t extraGold = 0;
    std::map<std::string, std::int64_t> extraItems;
};

}  // namespace zarvo::test
