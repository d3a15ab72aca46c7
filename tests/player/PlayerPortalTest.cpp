// Map portals as the physics step reports bodies walking into them: a teleport portal
// moves players only (here by a warp, to another map through the map room), a portal zone
// moves a player of its level within the map; and the sample maps' portals lead to
// walkable points outside every portal of the map they lead to.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "framework/hub/RegisterFrameworkComponents.hpp"
#include "framework/master/RegisterMasterComponents.hpp"
#include "player/travel/TeleportPortal.hpp"
#include "player/travel/transportManager.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "screens/RegisterScreensComponents.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "ui/RegisterUiComponents.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Pet.hpp"
#include "world/navigation/NavMeshSurface2D.hpp"
#include "world/navigation/NavMeshUtils2D.hpp"
#include "zones/RegisterZonesComponents.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;
using engine::Vector2;
using engine::Vector3;

constexpr Vector2 kPortalAt{10, 0};
constexpr Vector2 kOutside{0, 0};

// A body that the physics step pairs with triggers, as the object templates give one.
void GiveBody(engine::GameObject& o) {
    o.AddComponent<engine::Rigidbody2D>();
    o.AddComponent<engine::BoxCollider2D>().size = {0.7f, 1.0f};
}

class PlayerPortalTest : public MapServerWithPlayers {
protected:
    // A player of `level` at the origin with the template's tag and body.
    std::size_t AddWalker(const std::string& name, std::int32_t level) {
        return AddPlayer(name, "Warrior", [level](Player& p) {
            p.Owner().SetTag("Player");
            GiveBody(p.Owner());
            p.setLevel(level);
        });
    }
    // A 2x2 trigger at kPortalAt carrying T.
    template <class T>
    T& Trigger(const std::string& name) {
        engine::GameObject& o = engine::GameObject::Create(name);
        o.SetPosition({kPortalAt.x, kPortalAt.y, 0});
        auto& box = o.AddComponent<engine::BoxCollider2D>();
        box.isTrigger = true;
        box.size = {2, 2};
        return o.AddComponent<T>();
    }
    TeleportPortal& Portal(const std::string& map, Vector3 position) {
        TeleportPortal& portal = Trigger<TeleportPortal>("Portal");
        portal.map = map;
        portal.position = position;
        return portal;
    }
    // Moves an object into the portal and runs the physics step that reports it.
    void WalkIn(engine::GameObject& o) {
        o.SetPosition({kPortalAt.x, kPortalAt.y, 0});
        Frame();
        Settle();
    }
    std::size_t WarpEffects(std::size_t i) {
        std::size_t n = 0;
        for (const ReceivedCall& call : Calls(i)) n += call.hash == kTargetWarpEffect.hash;
        return n;
    }
};

TEST_F(PlayerPortalTest, ATeleportPortalToAnotherMapAsksTheRoomForPlayersOnly) {
    const std::string here = engine::SceneManager::ActiveSceneName();
    ASSERT_NE(here, "Field");
    Portal("Field", {-20, 10, 0});
    const std::size_t alice = AddWalker("Alice", 1);

    struct Case {
        const char* what;
        std::function<engine::GameObject&()> make;
    };
    const Case ignored[] = {
        {"a monster",
         []() -> engine::GameObject& {
             engine::GameObject& o = engine::GameObject::Create("Slime");
             o.SetTag("Monster");
             GiveBody(o);
             o.AddComponent<Monster>().moveProbability = 0;
             return o;
         }},
        {"a pet",
         [&]() -> engine::GameObject& {
             engine::GameObject& o = engine::GameObject::Create("Pup");
             o.SetTag("Pet");
             GiveBody(o);
             o.AddComponent<Pet>().setOwner(&P(alice));
             return o;
         }},
    };
    for (const Case& c : ignored) {
        engine::GameObject& o = c.make();
        Frame();
        WalkIn(o);
        EXPECT_TRUE(room.requests.empty()) << c.what;
        EXPECT_EQ(o.Position().XY(), kPortalAt) << c.what;
        engine::Destroy(o);
        Frame();
    }

    // On a client the enter changes nothing: the server alone moves players.
    ClientSide(C(alice));
    engine::Collider2D& body = *P(alice).Owner().GetComponent<engine::Collider2D>();
    engine::SceneManager::FindObjectOfType<TeleportPortal>()->OnTriggerEnter2D(body);
    ServerSide();
    EXPECT_TRUE(room.requests.empty());

    WalkIn(P(alice).Owner());
    ASSERT_EQ(room.requests.size(), 1u);
    EXPECT_EQ(room.requests[0].player, "Alice");
    EXPECT_EQ(room.requests[0].map, "Field");
    EXPECT_EQ(room.requests[0].position, (Vector3{-20, 10, 0}));
    EXPECT_EQ(P(alice).Position2D(), kPortalAt) << "the player leaves with the master's grant";
    EXPECT_EQ(WarpEffects(alice), 0u);

    // Staying in the trigger asks nothing more; a pending travel makes a new enter do nothing.
    Frame();
    room.pending = true;
    P(alice).Owner().SetPosition({kOutside.x, kOutside.y, 0});
    Frame();
    WalkIn(P(alice).Owner());
    EXPECT_EQ(room.requests.size(), 1u);
}

TEST_F(PlayerPortalTest, ATeleportPortalToThisMapWarpsWithoutAskingTheMaster) {
    Portal(engine::SceneManager::ActiveSceneName(), {3, 4, 0});
    const std::size_t alice = AddWalker("Alice", 1);
    WalkIn(P(alice).Owner());
    EXPECT_EQ(P(alice).Position2D(), Vector2(3, 4));
    EXPECT_TRUE(room.requests.empty());
    EXPECT_EQ(WarpEffects(alice), 1u);
}

TEST_F(PlayerPortalTest, APortalZoneMovesAPlayerOfItsLevelWithinTheMap) {
    engine::GameObject& area = engine::GameObject::Create("Ridge Top");
    area.SetPosition({10, 18, 0});
    transportManager& zone = Trigger<transportManager>("Ridge Pass");
    zone.to_the_Area = &area;
    zone.reqLevel = 10;

    struct Case {
        const char* what;
        std::int32_t level;
        const char* tag;
        bool moved;
    };
    const Case cases[] = {
        {"level 9", 9, "Player", false},
        {"level 10", 10, "Player", true},
        {"level 11", 11, "Player", true},
        {"a level-10 player without the tag", 10, "Untagged", false},
    };
    for (const Case& c : cases) {
        const std::size_t p = AddWalker(c.what, c.level);
        P(p).Owner().SetTag(c.tag);
        // Casting when it steps in: the zone cancels that.
        P(p).SetState("CASTING");
        WalkIn(P(p).Owner());
        EXPECT_EQ(P(p).Position2D() == Vector2(10, 18), c.moved) << c.what;
        EXPECT_EQ(WarpEffects(p), c.moved ? 1u : 0u) << c.what;
        EXPECT_EQ(P(p).state(), c.moved ? "IDLE" : "CASTING") << c.what;
        network.Unspawn(P(p).Owner());
        Frame();
    }

    // A zone without a destination moves nobody.
    zone.to_the_Area = nullptr;
    const std::size_t bob = AddWalker("Bob", 10);
    WalkIn(P(bob).Owner());
    EXPECT_EQ(P(bob).Position2D(), kPortalAt);
    EXPECT_TRUE(Logged("Portal zone 'Ridge Pass' has no destination"));
}

// The sample maps as the map servers load them.
class SampleMapPortalsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        static const bool registered = [] {
            engine::RegisterComponentTypes();
            RegisterWorldComponents();
            RegisterCreatureComponents();
            RegisterPlayerComponents();
            RegisterPresentationComponents();
            RegisterScreensComponents();  // and the HUD canvas
            RegisterUiComponents();
            // The maps also hold the network manager, the room and the networked state.
            RegisterFrameworkComponents();
            RegisterMasterComponents();
            RegisterReplicationComponents();
            RegisterZonesComponents();
            return true;
        }();
        (void)registered;
    }
    void Load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadScene(scene, &error)) << error;
        Frames(1);
    }
    static bool Walkable(Vector2 point) {
        const auto* surface = engine::SceneManager::FindObjectOfType<NavMeshSurface2D>();
        if (!surface || !surface->Mesh()) return false;
        // The mesh lies a little above the plane: only the distance across it counts.
        const auto on = surface->Mesh()->SamplePosition(NavMeshUtils2D::ProjectTo3D(point), 1.0f);
        return on && (NavMeshUtils2D::ProjectTo2D(*on) - point).Magnitude() < 0.1f;
    }
    // Whether a player's body standing at `point` touches a portal of the loaded map.
    static bool InAPortal(Vector2 point) {
        const engine::Bounds2D body{point - Vector2{0.35f, 0.5f}, point + Vector2{0.35f, 0.5f}};
        for (auto* c : engine::SceneManager::FindObjectsOfType<engine::Collider2D>()) {
            const bool portal =
                c->Owner().GetComponent<TeleportPortal>() || c->Owner().GetComponent<transportManager>();
            const engine::Bounds2D b = c->Bounds();
            if (portal && b.min.x < body.max.x && body.min.x < b.max.x && b.min.y < body.max.y && body.min.y < b.max.y)
                return true;
        }
        return false;
    }
    struct Arrival {
        std::string from, map;
        Vector2 at;
    };
};

TEST_F(SampleMapPortalsTest, PortalsLeadToWalkablePointsOutsideEveryPortal) {
    std::vector<Arrival> arrivals;
    int portals = 0, zones = 0;
    for (const std::string map : {"Village", "Field"}) {
        Load(map);
        for (const TeleportPortal* p : engine::SceneManager::FindObjectsOfType<TeleportPortal>()) {
            ++portals;
            EXPECT_NE(p->map, map) << p->Owner().Name();
            arrivals.push_back({map, p->map, p->position.XY()});
        }
        for (const transportManager* z : engine::SceneManager::FindObjectsOfType<transportManager>()) {
            ++zones;
            ASSERT_NE(z->to_the_Area, nullptr) << z->Owner().Name();
            EXPECT_EQ(z->reqLevel, 10);
            arrivals.push_back({map, map, z->to_the_Area->Position().XY()});
        }
    }
    EXPECT_EQ(portals, 2);
    EXPECT_EQ(zones, 1);
    for (const Arrival& a : arrivals) {
        Load(a.map);
        EXPECT_TRUE(Walkable(a.at)) << a.from << " -> " << a.map << " (" << a.at.x << ", " << a.at.y << ")";
        EXPECT_FALSE(InAPortal(a.at)) << a.from << " -> " << a.map << ": arrives in a portal";
    }
}

}  // namespace
}  // namespace zarvo::test
