#pragma once
// Players with items for the inventory, enhancement, quest and shop tests: a player with
// full-size inventory and equipment lists and the given slots filled, a living creature
// that stands in for a summoned pet, and totals that show an item or gold was made or
// lost. Arranging is done on the server's object; the actions go through the wire.
#include <initializer_list>
#include <utility>

#include "tests/player/PlayerTestSupport.hpp"
#include "world/creatures/Npc.hpp"

namespace zarvo::test {

class PlayerWithItems : public MapServerWithPlayers {
protected:
    // The layer's world network, with every list change the server makes recorded.
    class RecordingNetwork final : public IWorldNetwork {
    public:
        explicit RecordingNetwork(IWorldNetwork& inner) : inner_(inner) {}
        bool IsServer() const override { return inner_.IsServer(); }
        bool IsClient() const override { return inner_.IsClient(); }
        std::optional<std::size_t> ObserverCount(const engine::GameObject& o) const override {
            return inner_.ObserverCount(o);
        }
        std::uint32_t NetId(const engine::GameObject& o) const override { return inner_.NetId(o); }
        engine::GameObject* FindObject(std::uint32_t netId) const override { return inner_.FindObject(netId); }
        void SendClientCall(const engine::GameObject& o, const ClientCallInfo& call,
                            std::vector<std::uint8_t> arguments) override {
            inner_.SendClientCall(o, call, std::move(arguments));
        }
        void Spawn(engine::GameObject& o) override { inner_.Spawn(o); }
        void Unspawn(engine::GameObject& o) override { inner_.Unspawn(o); }
        void ListChanged(const engine::Component& owner, std::uint32_t hash, SyncListOp op,
                         std::size_t index) override {
            changes.emplace_back(hash, index);
            inner_.ListChanged(owner, hash, op, index);
        }
        std::vector<std::pair<std::uint32_t, std::size_t>> changes;

    private:
        IWorldNetwork& inner_;
    };

    void SetUp() override {
        MapServerWithPlayers::SetUp();
        WorldNetwork::Install(&recording);
    }
    // The list changes (hash, index) made since the last call.
    std::vector<std::pair<std::uint32_t, std::size_t>> TakeListChanges() {
        return std::exchange(recording.changes, {});
    }

    RecordingNetwork recording{network};

    using Slots = std::initializer_list<std::pair<std::size_t, ItemSlot>>;

    // A player whose inventory has `inventorySize` and whose equipment has one slot per
    // `equipmentInfo` row, holding `items` and wearing `worn`.
    std::size_t Equipped(const std::string& name, Slots items, Slots worn = {},
                         const std::string& className = "Warrior") {
        // Filled before the spawn, so the lists travel in the first state and not as many
        // single list changes.
        return AddPlayer(name, className, [&](Player& player) {
            while (player.inventory().size() < static_cast<std::size_t>(player.inventorySize)) player.InventoryAdd({});
            while (player.equipment().size() < player.equipmentInfo.size()) player.EquipmentAdd({});
            for (const auto& [i, slot] : items) player.InventorySet(i, slot);
            for (const auto& [i, slot] : worn) player.EquipmentSet(i, slot);
        });
    }

    // A living creature with a network id, as a summoned pet is.
    Entity& LivingCreature(const std::string& name = "Pet") {
        engine::GameObject& object = engine::GameObject::Create(name);
        object.AddComponent<engine::net::NetworkIdentity>().assetId = "Creature";
        Npc& creature = object.AddComponent<Npc>();
        creature.setHealth(100);
        objects.Spawn(*object.GetComponent<engine::net::NetworkIdentity>());
        return creature;
    }

    // Every amount of every non-empty slot of the inventory, equipment and trash, by item.
    static std::int64_t Held(const Player& p, const Item& item) {
        std::int64_t total = 0;
        auto add = [&](const ItemSlot& s) {
            if (!s.IsEmpty() && s.item == item) total += s.amount;
        };
        for (const auto& s : p.inventory()) add(s);
        for (const auto& s : p.equipment()) add(s);
        add(p.trash());
        return total;
    }

    // The client's copy of its own player mirrors the server's lists.
    void ExpectMirrored(std::size_t p) {
        Settle();
        const Player* copy = CopyOf(p, p);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->inventory(), P(p).inventory());
        EXPECT_EQ(copy->equipment(), P(p).equipment());
        EXPECT_EQ(copy->trash(), P(p).trash());
    }
};

}  // namespace zarvo::test
