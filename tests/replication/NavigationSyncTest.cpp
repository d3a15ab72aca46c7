// Movement synchronisation of navigation agents: the 34-byte payload, the frames in which
// it goes out, one snapshot per frame whatever the channel, and what a client does with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/Navigation.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "replication/NetworkNavMeshAgent2D.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"
#include "world/navigation/NavMeshAgent2D.hpp"

namespace zarvo::test {
namespace {

using engine::GameObject;
using engine::Vector2;

// Plays both ends of the movement sync in one process. On the server side a creature is spawned
// and moved through its agent, and the state messages recorded by the in-process host client are
// decoded and counted. On the client side a payload is handed straight to OnDeserialize and the
// agent is inspected. Sent is the readable form between the two, with Decode and Encode as its two
// directions. The mesh and NetworkSides::Current() are global state: a test that plays the client
// must switch the sides first, and switch back with ServerSide() before it spawns again.
struct Sent {
    Vector2 position;
    float speed = 0, stoppingDistance = 0;
    Vector2 destination, velocity;
    bool hasPath = false, warped = false;
};

// Eight floats and two one-byte flags make 8 x 4 + 2 = 34 bytes. The size check is an EXPECT, so a
// part of the wrong length is reported and then still read.
Sent Decode(const Bytes& part) {
    EXPECT_EQ(part.size(), NetworkNavMeshAgent2D::PayloadBytes);
    engine::NetworkReader r(part);
    Sent s;
    s.position = {r.ReadFloat(), 0};
    s.position.y = r.ReadFloat();
    s.speed = r.ReadFloat();
    s.stoppingDistance = r.ReadFloat();
    s.destination.x = r.ReadFloat();
    s.destination.y = r.ReadFloat();
    s.velocity.x = r.ReadFloat();
    s.velocity.y = r.ReadFloat();
    s.hasPath = r.ReadBool();
    s.warped = r.ReadBool();
    return s;
}

// Must mirror Decode field for field. Nothing in the bytes names a field, so two swapped floats
// would keep the length right and show up only as wrong values.
Bytes Encode(const Sent& s) {
    engine::NetworkWriter w;
    for (float f : {s.position.x, s.position.y, s.speed, s.stoppingDistance, s.destination.x, s.destination.y,
                    s.velocity.x, s.velocity.y})
        w.WriteFloat(f);
    w.WriteBool(s.hasPath);
    w.WriteBool(s.warped);
    return w.TakeBytes();
}

class NavigationSyncTest : public MapServerTest {
protected:
    void SetUp() override {
        MapServerTest::SetUp();
        engine::NavMeshSource source;
        source.AddWalkableBox({0, 0}, {40, 20});
        std::string error;
        std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(source, {}, &error);
        // A failed build gives a null mesh and its reason in `error`; the ASSERT leaves SetUp
        // before that null is installed.
        ASSERT_TRUE(mesh) << error;
        engine::Navigation::SetMesh(mesh);
    }
    void TearDown() override {
        MapServerTest::TearDown();
        // The mesh is held statically, so it would outlive this fixture and reach the next test if
        // it were not cleared.
        engine::Navigation::SetMesh(nullptr);
    }
    // Builds the object without spawning it, so a test can still add networked components first,
    // or use it as a client's copy that the server's objects never hold.
    NetworkNavMeshAgent2D& Creature(Vector2 at) {
        GameObject& object = GameObject::Create("monster");
        object.SetPosition({at.x, at.y, 0});
        object.AddComponent<engine::net::NetworkIdentity>().assetId = "monster";
        auto& sync = object.AddComponent<NetworkNavMeshAgent2D>();
        sync.agent = &object.AddComponent<NavMeshAgent2D>();
        return sync;
    }
    static Bytes SpawnPayloadOf(NetworkNavMeshAgent2D& sync) {
        return engine::net::ServerObjects::SpawnPayload(*sync.Identity(), 0);
    }
    // State messages received in the frames of `seconds`.
    std::size_t StatesDuring(double seconds) {
        const std::size_t before = hostReceived.states.size();
        Advance(seconds);
        return hostReceived.states.size() - before;
    }
};

TEST_F(NavigationSyncTest, UpdatesGoOutOnlyInFramesWhereDestinationOrVelocityChanged) {
    auto& sync = Creature({5, 5});
    objects.Spawn(*sync.Identity());
    // Step only pumps the connections and runs no frame, so the spawn is checked before any game
    // time has passed.
    Step();
    ASSERT_EQ(hostReceived.spawns.size(), 1u);
    const Sent first = Decode(SpawnParts(hostReceived.spawns[0]).at(0));
    EXPECT_EQ(first.position, (Vector2{5, 5}));
    EXPECT_EQ(first.speed, 3.5f);
    EXPECT_FALSE(first.hasPath);
    EXPECT_EQ(StatesDuring(2), 0u) << "a creature standing still sends nothing after its first state";

    ASSERT_TRUE(sync.agent->SetDestination({15, 5}));
    Frame();
    ASSERT_EQ(hostReceived.states.size(), 1u);
    const Sent walking = Decode(StateParts(hostReceived.states[0]));
    EXPECT_EQ(walking.destination, (Vector2{15, 5}));
    EXPECT_TRUE(walking.hasPath);
    EXPECT_FALSE(walking.warped) << "it had a path";

    // 10 units at speed 3.5 take about 2.9 s, so 6 s leave ample room. Messages sent on the way
    // are not counted here; only the two seconds after the stop must be silent.
    Advance(6);  // arrives and stops
    EXPECT_LT(std::abs(sync.Owner().Position().x - 15), 0.5f);
    EXPECT_EQ(StatesDuring(2), 0u);
}

TEST_F(NavigationSyncTest, AWarpArrivesWarpedWithOneSnapshotInEveryMessageOfTheFrame) {
    auto& sync = Creature({5, 5});
    // Added after the navigation component and before Spawn, so its part follows the navigation
    // part in each message.
    auto& other = sync.Owner().AddComponent<Marker>();
    other.syncChannel = 1;
    objects.Spawn(*sync.Identity());
    Advance(1);
    ASSERT_TRUE(sync.agent->Warp({9, 6}));
    other.SetDirtyBits(0x1);
    const std::size_t before = hostReceived.states.size();
    Frame();
    ASSERT_EQ(hostReceived.states.size(), before + 2) << "one message per dirty channel";
    const Bytes reliable = StateParts(hostReceived.states[before]);
    const Bytes unreliable = StateParts(hostReceived.states[before + 1]);
    // Update parts stand back to back with no length prefix. The Marker's part is its packed mask,
    // one byte here, so 34 + 1 = 35 bytes, and the navigation part is cut out by its fixed size.
    ASSERT_EQ(reliable.size(), NetworkNavMeshAgent2D::PayloadBytes + 1);
    const Bytes nav(reliable.begin(), reliable.begin() + NetworkNavMeshAgent2D::PayloadBytes);
    EXPECT_EQ(Bytes(unreliable.begin(), unreliable.begin() + NetworkNavMeshAgent2D::PayloadBytes), nav);
    const Sent warp = Decode(nav);
    EXPECT_TRUE(warp.warped);
    EXPECT_EQ(warp.position, (Vector2{9, 6}));
}

TEST_F(NavigationSyncTest, AFirstStateForANewObserverDoesNotSwallowTheOthersUpdate) {
    auto& sync = Creature({5, 5});
    objects.Spawn(*sync.Identity());
    Advance(1);
    Remote& late = AddRemote();
    ASSERT_TRUE(sync.agent->SetDestination({15, 5}));
    // The new observer's first state is written before the frame notices the change.
    objects.AddObserver(*sync.Identity(), *server.Find(late.id));
    // Writes yet another first state by hand. If writing one counted the destination as sent, the
    // frame below would find no change and the host would go on with the old one.
    EXPECT_EQ(Decode(SpawnParts(SpawnPayloadOf(sync)).at(0)).destination, (Vector2{15, 5}));
    const std::size_t before = hostReceived.states.size();
    Frame();
    ASSERT_EQ(hostReceived.states.size(), before + 1) << "the host still gets the new destination";
    EXPECT_EQ(Decode(StateParts(hostReceived.states.back())).destination, (Vector2{15, 5}));
}

// How an agent is driven in one frame of a walk (before the frame's updates, as the
// player's state machine drives it).
struct WalkCase {
    const char* what;
    std::function<void(NavMeshAgent2D&, int frame)> drive;
    std::size_t messages;  // the navigation updates of the whole walk
};

TEST_F(NavigationSyncTest, AWalkSendsOnlyWhenWhatTheAgentWasAskedChangesAndItsCopyEndsThere) {
    constexpr int kFrames = 150;
    // 150 steps of 1/32 s are about 4.7 s, enough for the 15 units to x = 20 at speed 3.5 (about
    // 4.3 s).
    constexpr double kStep = 1.0 / 32;
    const WalkCase cases[] = {
        {"a path past a standing agent, to its end",
         [](NavMeshAgent2D& a, int frame) {
             if (frame == 0) a.SetDestination({20, 5});
         },
         1},
        {"a path reset half-way: the agent slows to a stop",
         [](NavMeshAgent2D& a, int frame) {
             if (frame == 0) a.SetDestination({20, 5});
             if (frame == 50) a.ResetPath();
         },
         2},
        {"a destination that creeps on while walked to (a chased target's steps): sent when it moved enough",
         [](NavMeshAgent2D& a, int frame) {
             // The goal creeps from 20 to 20.198 over 100 calls, yet four messages are expected,
             // so most calls must not cause one.
             if (frame < 100) a.SetDestination({20 + frame * 0.002f, 5});
         },
         4},
        {"a direction held past a standing agent, then let go",
         [](NavMeshAgent2D& a, int frame) {
             if (frame == 0) a.ResetPath();
             // Asked again in each of 70 frames, but the request stays the same, so it costs one
             // message; the stop costs the second. 70 x 3/32 is about 6.6 units, which takes the
             // walker from x = 5 past the rock at 11.
             if (frame < 70) a.SetVelocity({3, 0});
             if (frame == 70) {
                 a.ResetPath();
                 a.SetVelocity({0, 0});
             }
         },
         2},
    };
    // A standing agent just off the line, which the walker steers around.
    auto obstacle = [] {
        GameObject& object = GameObject::Create("rock");
        object.SetPosition({11, 5.4f, 0});
        return &object.AddComponent<NavMeshAgent2D>();
    };
    for (const WalkCase& c : cases) {
        // The client half of the previous case left the sides set to the host client, so the
        // server must be current again before Spawn.
        ServerSide();
        NavMeshAgent2D* rock = obstacle();
        auto& sync = Creature({5, 5});
        objects.Spawn(*sync.Identity());
        Advance(0.5);
        std::vector<std::pair<int, Bytes>> sent;
        int steered = 0;
        Vector2 last = sync.agent->velocity();
        for (int frame = 0; frame < kFrames; ++frame) {
            c.drive(*sync.agent, frame);
            const std::size_t before = hostReceived.states.size();
            Frame(kStep);
            for (std::size_t i = before; i < hostReceived.states.size(); ++i)
                sent.emplace_back(frame, StateParts(hostReceived.states[i]));
            // Guards against an empty proof: the velocity has to vary during the walk, otherwise
            // the low message count would say nothing about steering being left out of the
            // updates.
            if (sync.agent->velocity() != last && frame > 0) ++steered;
            last = sync.agent->velocity();
        }
        EXPECT_EQ(sent.size(), c.messages) << c.what;
        EXPECT_GT(steered, 5) << c.what << ": the steered velocity changed from frame to frame";
        // Read before the objects are destroyed. The server's walker and rock must both be gone
        // before the copy walks, or it would steer around them too.
        const Vector2 end = sync.agent->truePosition();
        objects.Unspawn(*sync.Identity());
        engine::Destroy(sync.Owner());
        engine::Destroy(rock->Owner());
        Frames(1, kStep);

        // A client's copy, given the same updates in the same frames, walks to the same place.
        engine::net::NetworkSides::Current() = {nullptr, nullptr, &host, nullptr};
        rock = obstacle();
        auto& copy = Creature({5, 5});
        // 0.5 / (1/32) + 1 = 17 frames of settling before the replay begins.
        Frames(static_cast<int>(0.5 / kStep) + 1, kStep);
        std::size_t next = 0;
        for (int frame = 0; frame < kFrames; ++frame) {
            Frames(1, kStep);
            // `sent` is in frame order, so one index walks through it. Delivery comes after the
            // frame, as on the server, where states go out once the frame has run; the copy
            // therefore reacts a frame later than the original.
            for (; next < sent.size() && sent[next].first == frame; ++next) {
                engine::NetworkReader reader(sent[next].second);
                copy.OnDeserialize(reader, false);
            }
        }
        const Vector2 copied = copy.agent->truePosition();
        // One frame at speed 3.5 covers about 0.11 units, so 0.3 allows for a lag of two or three
        // frames but not for a missed update.
        EXPECT_LT(std::hypot(copied.x - end.x, copied.y - end.y), 0.3f)
            << c.what << ": server (" << end.x << ", " << end.y << "), copy (" << copied.x << ", " << copied.y << ")";
        engine::Destroy(copy.Owner());
        engine::Destroy(rock->Owner());
        Frames(1, kStep);
    }
}

struct DriftCase {
    float off;
    bool warped;
    float speed;
    bool warps;
};

TEST_F(NavigationSyncTest, AClientWarpsOnlyWhenItDriftedTooFar) {
    engine::net::NetworkSides::Current() = {nullptr, nullptr, &host, nullptr};
    const DriftCase cases[] = {
        {0.6f, true, 3.5f, true},    // a server warp and more than the radius (0.5) off
        {0.4f, true, 3.5f, false},   // within the radius
        {0.4f, false, 0.1f, true},   // more than 2 x speed off
        {0.6f, false, 3.5f, false},  // no warp, within 2 x speed
    };
    for (const DriftCase& c : cases) {
        auto& sync = Creature({5, 5});
        Frames(1);
        Sent s;
        s.position = {5 + c.off, 5};
        s.speed = c.speed;
        s.stoppingDistance = 0.25f;
        s.destination = s.position;
        s.warped = c.warped;
        const Bytes bytes = Encode(s);
        engine::NetworkReader reader(bytes);
        sync.OnDeserialize(reader, false);
        // The whole payload must be consumed, because a following part would be read from wherever
        // this one stops.
        EXPECT_EQ(reader.Remaining(), 0u);
        EXPECT_EQ(sync.agent->speed, c.speed);
        EXPECT_EQ(sync.agent->stoppingDistance, 0.25f);
        // No frame has run since OnDeserialize, so a changed position can only come from a warp,
        // not from walking.
        const float x = sync.agent->truePosition().x;
        EXPECT_NEAR(x, c.warps ? 5 + c.off : 5, 0.01f) << "off " << c.off << " warped " << c.warped;
        engine::Destroy(sync.Owner());
        Frames(1);
    }
}

TEST_F(NavigationSyncTest, AClientKeepsARequiredVelocityUntilAPathArrives) {
    engine::net::NetworkSides::Current() = {nullptr, nullptr, &host, nullptr};
    auto& sync = Creature({5, 5});
    Frames(1);
    Sent joystick;
    joystick.position = {5, 5};
    joystick.speed = 3.5f;
    joystick.velocity = {2, 0};
    Bytes bytes = Encode(joystick);
    engine::NetworkReader reader(bytes);
    sync.OnDeserialize(reader, false);
    EXPECT_EQ(sync.requiredVelocity, (Vector2{2, 0}));
    // One second at velocity 2 from a single message: the copy heads for x = 7, and passing 6
    // needs more than one frame's push of 0.5.
    Frames(4, 0.25);
    EXPECT_GT(sync.agent->truePosition().x, 6.0f) << "the velocity is applied every frame";

    Sent path = joystick;
    // Taking the copy's own position rules out a drift warp. The velocity copied from `joystick`
    // is still {2, 0}, so the cleared requiredVelocity below is due to hasPath.
    path.position = sync.agent->truePosition();
    path.hasPath = true;
    path.destination = {20, 5};
    bytes = Encode(path);
    engine::NetworkReader again(bytes);
    sync.OnDeserialize(again, false);
    EXPECT_EQ(sync.requiredVelocity, (Vector2{}));
    EXPECT_EQ(sync.agent->destination(), (Vector2{20, 5}));

    // Off the mesh only speed and stopping distance apply.
    engine::Navigation::SetMesh(nullptr);
    Frames(1);
    path.speed = 1.5f;
    // With a mesh, no path and velocity {2, 0} would set requiredVelocity, as the first message
    // did; here it must stay zero.
    path.hasPath = false;
    bytes = Encode(path);
    engine::NetworkReader off(bytes);
    sync.OnDeserialize(off, false);
    EXPECT_EQ(sync.agent->speed, 1.5f);
    EXPECT_EQ(sync.requiredVelocity, (Vector2{}));
}

}  // namespace
}  // namespace zarvo::test
