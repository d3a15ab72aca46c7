// The damage numbers as a client that observes the map server sees them: every hit on a
// monster shows its number over the monster's copy, and each number rises, fades and is
// gone a second later, so a fight leaves nothing behind.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "replication/WorldStates.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/FloatingText.hpp"
#include "world/creatures/Monster.hpp"

namespace zarvo::test {
namespace {

class DamagePopupTest : public MapServerWithPlayers {
protected:
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        engine::RegisterComponentTypes();  // the templates' agents and bodies
        RegisterWorldComponents();
        // A client whose copies of the monster are built as the server's (inactive: this one
        // process's lifecycle belongs to the server), with the sample damage popup, and
        // which runs the calls it receives.
        holder = &engine::GameObject::Create("observer's copies");
        holder->SetActive(false);
        copies = std::make_unique<engine::net::ClientObjects>(
            observer, [this](const std::string& assetId, const engine::Vector3&) {
                return assetId == "Slime" ? &Slime(holder) : nullptr;  // the players are not watched
            });
        engine::net::ListenForRemotes(nullptr, nullptr, &observer, copies.get());
        ASSERT_TRUE(observer.Connect("127.0.0.1", server.Port()));
        ASSERT_TRUE(Until([&] {
            PumpObserver();
            return observer.IsConnected();
        }));
        observer.SetReady();
    }
    void TearDown() override {
        observer.Disconnect();
        copies.reset();
        MapServerWithPlayers::TearDown();
    }
    // One pass of the observer's transport on its own side.
    void PumpObserver() {
        engine::net::NetworkSides::Current() = {nullptr, nullptr, &observer, copies.get()};
        observer.Update(1);
        copies->ResolveSpawned();
        ServerSide();
    }
    static engine::GameObject& Slime(engine::GameObject* parent = nullptr) {
        engine::GameObject& slime = engine::GameObject::Create("Slime", parent);
        slime.AddComponent<engine::net::NetworkIdentity>().assetId = "Slime";
        Monster& monster = slime.AddComponent<Monster>();
        monster.damagePopupTemplate = "DamagePopup";
        monster._healthMax = {1000, 0};
        slime.AddComponent<EntityState>();
        return slime;
    }
    static std::vector<engine::GameObject*> Popups() {
        std::vector<engine::GameObject*> found;
        for (FloatingText* t : engine::SceneManager::FindObjectsOfType<FloatingText>())
            if (t->Owner().Name() == "DamagePopup") found.push_back(&t->Owner());
        return found;
    }

    engine::net::NetworkClient observer;
    std::unique_ptr<engine::net::ClientObjects> copies;
    engine::GameObject* holder = nullptr;
};

TEST_F(DamagePopupTest, TwentyHitsShowTwentyNumbersThatAreGoneASecondLater) {
    const std::size_t alice = AddPlayer("Alice");
    engine::GameObject& slime = Slime();
    Monster& monster = *slime.GetComponent<Monster>();
    monster.setHealth(1000);
    const std::uint32_t id = objects.Spawn(*slime.GetComponent<engine::net::NetworkIdentity>());
    ASSERT_TRUE(Until([&] {
        PumpObserver();
        return copies->Find(id) != nullptr;
    }));
    Frame();

    for (int hit = 0; hit < 20; ++hit) P(alice).DealDamageAt(monster, 30, 0, 0, 0, 0);
    // The hits travel on the unreliable channel; on loopback they all arrive.
    ASSERT_TRUE(Until([&] {
        PumpObserver();
        return Popups().size() == 20;
    })) << Popups().size() << " numbers shown";
    const engine::GameObject& first = *Popups().front();
    EXPECT_FALSE(first.GetComponent<FloatingText>()->text.empty());
    const float shownAt = first.Position().y;
    const float alpha = first.GetComponent<FloatingText>()->color.a;

    Advance(0.75);  // the popups' first frame, then half a second
    ASSERT_EQ(Popups().size(), 20u);
    EXPECT_GT(Popups().front()->Position().y, shownAt) << "the number rises";
    EXPECT_LT(Popups().front()->GetComponent<FloatingText>()->color.a, alpha) << "and fades";
    Advance(0.5);
    EXPECT_EQ(Popups().size(), 0u) << "every number is destroyed after its second";
}

}  // namespace
}  // namespace zarvo::test
