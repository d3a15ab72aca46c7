// Visibility by proximity over loopback UDP: who observes a creature after spawn, after
// each rebuild interval, with the 2D rule's circle and layers, the 3D rule, hidden by
// force, and the component's wire parts. Start positions per class.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/physics2d/CircleCollider2D.hpp"
#include "replication/NetworkProximityCheckerCustom.hpp"
#include "replication/NetworkStartPositionForClass.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"

namespace zarvo::test {
namespace {

using engine::GameObject;
using engine::net::NetworkIdentity;
using Observers = std::set<std::uint32_t>;

constexpr int kPlayerLayer = 8;

class ProximityTest : public MapServerTest {
protected:
    void SetUp() override {
        MapServerTest::SetUp();
        a = &AddRemote();
        b = &AddRemote();
    }

    // A client's player object: its collider on the player layer, spawned as its own.
    GameObject& Player(Remote& remote, engine::Vector3 at, bool collider = true) {
        GameObject& object = GameObject::Create("player");
        object.SetPosition(at);
        object.SetLayer(kPlayerLayer);
        auto& identity = object.AddComponent<NetworkIdentity>();
        identity.assetId = "player";
        if (collider) object.AddComponent<engine::CircleCollider2D>().radius = 0.5f;
        objects.Spawn(identity, remote.id);
        objects.SetPlayerObject(remote.id, &identity);
        return object;
    }
    NetworkProximityCheckerCustom& Monster(engine::Vector3 at, int method = 1) {
        GameObject& object = GameObject::Create("monster");
        object.SetPosition(at);
        object.AddComponent<NetworkIdentity>().assetId = "monster";
        auto& checker = object.AddComponent<NetworkProximityCheckerCustom>();
        checker.checkMethod = method;
        checker.castLayers = 1 << kPlayerLayer;
        return checker;
    }
    static const Observers& Of(NetworkProximityCheckerCustom& checker) { return checker.Identity()->Observers(); }
    void Spawn(NetworkProximityCheckerCustom& checker) { objects.Spawn(*checker.Identity()); }

    Remote* a = nullptr;
    Remote* b = nullptr;
};

TEST_F(ProximityTest, ObserversFollowTheCircleOnEachRebuildInterval) {
    Player(*a, {5, 0, 0});
    GameObject& far = Player(*b, {20, 0, 0});
    auto& monster = Monster({0, 0, 0});
    EXPECT_EQ(monster.visRange, 10);
    EXPECT_EQ(monster.visUpdateInterval, 1.0f);
    Spawn(monster);
    EXPECT_EQ(Of(monster), (Observers{a->id}));
    EXPECT_EQ(monster.ObserverCount(), 1u);

    // The periodic rebuilds of objects are spread over the interval by network id: the first
    // comes within one interval, then one each interval.
    far.SetPosition({3, 0, 0});
    double entered = 0;
    while (Of(monster).size() < 2 && entered < 2) {
        Frame(0.25);
        entered += 0.25;
    }
    EXPECT_LE(entered, 1.0);
    far.SetPosition({20, 0, 0});
    Frame(0.25);
    far.SetPosition({3, 0, 0});
    Advance(0.5);
    EXPECT_EQ(Of(monster), (Observers{a->id, b->id})) << "no rebuild within the interval";
    far.SetPosition({20, 0, 0});
    Advance(0.5);
    EXPECT_EQ(Of(monster), (Observers{a->id})) << "the next one, an interval after the last";
    far.SetPosition({3, 0, 0});
    Advance(1.25);
    EXPECT_EQ(Of(monster), (Observers{a->id, b->id}));
    ASSERT_TRUE(Until([&] { return b->received.spawns.size() == 4; })) << "b's player, a's player, the monster twice";

    // On a layer outside castLayers, b leaves at the next rebuild and gets the destroy.
    far.SetLayer(kPlayerLayer + 1);
    Advance(1.25);
    EXPECT_EQ(Of(monster), (Observers{a->id}));
    ASSERT_TRUE(Until([&] { return b->received.destroys.size() == 2; }));
}

TEST_F(ProximityTest, TheTwoDimensionalRuleLooksAtCollidersNotAtObjects) {
    // a stands near in 3D but its collider lies outside the circle; b's object is far
    // above the plane but its collider is inside, on a child without an identity.
    GameObject& near = Player(*a, {2, 0, 0});
    near.GetComponent<engine::CircleCollider2D>()->offset = {15, 0};
    GameObject& above = Player(*b, {0, 0, 50}, false);
    GameObject& child = GameObject::Create("feet", &above);
    child.SetLayer(kPlayerLayer);
    child.AddComponent<engine::CircleCollider2D>().radius = 0.5f;
    auto& monster = Monster({0, 0, 0});
    Spawn(monster);
    EXPECT_EQ(Of(monster), (Observers{b->id}));

    // The 3D rule measures from the player objects themselves.
    auto& measured = Monster({0, 0, 0}, 0);
    Spawn(measured);
    EXPECT_EQ(Of(measured), (Observers{a->id}));
    // A method that is neither decides nothing: the layer's default shows it to every ready client.
    auto& unknown = Monster({0, 0, 0}, 7);
    Spawn(unknown);
    EXPECT_EQ(Of(unknown), (Observers{0, a->id, b->id}));
}

TEST_F(ProximityTest, HiddenByForceLeavesOnlyTheOwner) {
    GameObject& player = Player(*a, {0, 0, 0});
    Player(*b, {1, 0, 0});
    auto& monster = Monster({0, 0, 0});
    Spawn(monster);
    EXPECT_EQ(Of(monster), (Observers{a->id, b->id}));
    monster.forceHidden = true;
    Advance(1.25);
    EXPECT_TRUE(Of(monster).empty()) << "a monster has no owner";

    auto& own = player.AddComponent<NetworkProximityCheckerCustom>();
    own.checkMethod = 1;
    own.castLayers = 1 << kPlayerLayer;
    own.forceHidden = true;
    Advance(1.25);
    EXPECT_EQ(Of(own), (Observers{a->id})) << "a player hidden by force is seen by its own client";
}

TEST_F(ProximityTest, ABurstOfArrivalsLandsOverFramesInOrderAndNoneIsLost) {
    Player(*a, {0, 0, 0});
    Player(*b, {1, 0, 0});
    // Budgets of about nine monster spawns per connection and twelve in all per frame.
    objects.spawnBytesPerConnection = 200;
    objects.spawnBytesPerFrame = 300;
    std::vector<NetworkProximityCheckerCustom*> burst;
    for (int i = 0; i < 20; ++i) {
        burst.push_back(&Monster({0.1f * static_cast<float>(i), 0, 0}));
        Spawn(*burst.back());
    }
    const auto seen = [&](const Remote& r) {
        std::size_t n = 0;
        for (auto* m : burst)
            if (Of(*m).count(r.id)) ++n;
        return n;
    };
    EXPECT_GT(seen(*a), 0u);
    EXPECT_LT(seen(*a) + seen(*b), 13u) << "the frame's budget holds the rest back";
    EXPECT_EQ(objects.WaitingSpawns(), 40 - seen(*a) - seen(*b));
    // Two that are still waiting leave before their turn: they are never sent.
    const std::uint32_t goneA = burst[18]->Identity()->NetId(), goneB = burst[19]->Identity()->NetId();
    for (int i : {18, 19}) {
        objects.Unspawn(*burst[i]->Identity());
        engine::Destroy(burst[i]->Owner());
    }
    burst.resize(18);

    int frames = 0;
    while (objects.WaitingSpawns() > 0 && frames < 10) {
        const std::size_t before = seen(*a) + seen(*b);
        Frame(0.25);
        ++frames;
        EXPECT_LE(seen(*a) + seen(*b) - before, 13u) << "frame " << frames;
    }
    EXPECT_GE(frames, 2) << "the burst lands over several frames";
    EXPECT_EQ(seen(*a), 18u);
    EXPECT_EQ(seen(*b), 18u);

    // Each client got every monster once, in the order they were spawned, and nothing of the two.
    for (Remote* r : {a, b}) {
        ASSERT_TRUE(Until([&] { return r->received.spawns.size() == 2 + 18; }));
        std::vector<std::uint32_t> ids;
        for (const Bytes& spawn : r->received.spawns) {
            engine::NetworkReader reader(spawn);
            ids.push_back(reader.ReadPackedUInt32());
        }
        const std::vector<std::uint32_t> monsters(ids.begin() + 2, ids.end());
        EXPECT_TRUE(std::is_sorted(monsters.begin(), monsters.end()));
        EXPECT_EQ(std::set<std::uint32_t>(monsters.begin(), monsters.end()).size(), 18u);
        for (std::uint32_t gone : {goneA, goneB})
            EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0) << "a spawn of one that left before its turn";
        EXPECT_TRUE(r->received.destroys.empty());
    }
}

class ProximityPartsTest : public enginetest::EngineTest {};

TEST_F(ProximityPartsTest, TheComponentWritesNothingFirstAndAnEmptyMaskInUpdates) {
    GameObject& object = GameObject::Create("monster");
    object.AddComponent<NetworkIdentity>().assetId = "monster";
    object.AddComponent<NetworkProximityCheckerCustom>();
    engine::NetworkWriter first, update;
    auto& checker = *object.GetComponent<NetworkProximityCheckerCustom>();
    EXPECT_FALSE(checker.OnSerialize(first, true));
    EXPECT_FALSE(checker.OnSerialize(update, false));
    EXPECT_TRUE(first.Bytes().empty());
    EXPECT_EQ(update.Bytes(), Bytes{0x00});
}

TEST_F(ProximityPartsTest, StartPositionsServeTheirClassElseTheNextInTurn) {
    auto make = [](const char* name, std::string playerTemplate, float x) -> engine::net::NetworkStartPosition& {
        GameObject& object = GameObject::Create(name);
        object.SetPosition({x, 0, 0});
        if (playerTemplate == "-") return object.AddComponent<engine::net::NetworkStartPosition>();
        auto& position = object.AddComponent<NetworkStartPositionForClass>();
        position.playerTemplate = std::move(playerTemplate);
        return position;
    };
    auto& plain = make("plain", "-", 1);
    auto& unnamed = make("unnamed", "", 2);
    auto& warrior = make("warrior", "Warrior", 3);
    using engine::net::PlayerSpawnMethod;
    EXPECT_EQ(NetworkStartPositionForClass::For("Warrior", PlayerSpawnMethod::RoundRobin), &warrior);
    // No match (an empty playerTemplate never matches): the layer's next, round robin.
    EXPECT_EQ(NetworkStartPositionForClass::For("", PlayerSpawnMethod::RoundRobin), &plain);
    EXPECT_EQ(NetworkStartPositionForClass::For("Archer", PlayerSpawnMethod::RoundRobin), &unnamed);
    EXPECT_EQ(NetworkStartPositionForClass::For("Archer", PlayerSpawnMethod::RoundRobin), &warrior);
    EXPECT_EQ(NetworkStartPositionForClass::For("Archer", PlayerSpawnMethod::RoundRobin), &plain);
    EXPECT_EQ(NetworkStartPositionForClass::For("Archer", PlayerSpawnMethod::Random, [](std::size_t) { return 2; }),
              &warrior);
    engine::Destroy(warrior.Owner());
    Frames(1);
    EXPECT_EQ(engine::net::NetworkStartPosition::All().size(), 2u);
    EXPECT_NE(NetworkStartPositionForClass::For("Warrior", PlayerSpawnMethod::Random, [](std::size_t) { return 1; }),
              &warrior);
}

}  // namespace
}  // namespace zarvo::test
