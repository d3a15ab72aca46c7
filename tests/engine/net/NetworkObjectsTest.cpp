// Networked objects end to end: spawn with the first state, updates by dirty mask and
// send interval, the schedule per channel, destroy, and what a client refuses.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkBehaviour.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/ServerObjects.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace engine::net {
namespace {

// One synchronised int (bit 0x1) and one text (bit 0x2), written as the update
// algorithm says: the mask before the first set field, or at the end when none is set.
class Counter : public NetworkBehaviour {
public:
    int value = 0;
    std::string label;
    int resolved = 0;

    void SetValue(int v) {
        // Setting the same value again marks nothing dirty, so it causes no update.
        if (v == value) return;
        value = v;
        SetDirtyBits(0x1);
    }
    void SetLabel(std::string l) {
        if (l == label) return;
        label = std::move(l);
        SetDirtyBits(0x2);
    }
    bool OnSerialize(engine::NetworkWriter& w, bool initial) override {
        // A first state holds every field and no mask, so the receiver needs nothing from before.
        // OnDeserialize must read the same fields in the same order.
        if (initial) {
            w.WritePackedUInt32(static_cast<std::uint32_t>(value));
            w.WriteText(label);
            return true;
        }
        const std::uint32_t mask = DirtyMask();
        bool wrote = false;
        // The mask goes out just before the first set field and only once. With only the value
        // changed to 95 the bytes are 01 5F; with only the label changed they are 02 and then the
        // text.
        auto field = [&](std::uint32_t bit, const std::function<void()>& write) {
            if (!(mask & bit)) return;
            if (!wrote) w.WritePackedUInt32(mask);
            wrote = true;
            write();
        };
        field(0x1, [&] { w.WritePackedUInt32(static_cast<std::uint32_t>(value)); });
        field(0x2, [&] { w.WriteText(label); });
        // A component without changes still writes its zero mask. The reader takes one mask for
        // each part, and without this byte it would take the start of the next component's part
        // for it.
        if (!wrote) w.WritePackedUInt32(mask);
        return wrote;
    }
    void OnDeserialize(engine::NetworkReader& r, bool initial) override {
        if (initial) {
            // The casts on both sides bring negative values through: -1 travels as 0xFFFFFFFF and
            // is -1 again here.
            value = static_cast<int>(r.ReadPackedUInt32());
            label = r.ReadText();
            return;
        }
        const std::uint32_t mask = r.ReadPackedUInt32();
        // The fields carry no tags of their own, so the bits must be tested in the order in which
        // OnSerialize writes them.
        if (mask & 0x1) value = static_cast<int>(r.ReadPackedUInt32());
        if (mask & 0x2) label = r.ReadText();
    }
    // Counts the calls, so that a test can tell a single resolve from a repeated one.
    void OnResolveReferences() override { ++resolved; }
};

// A second component on channel 1 with one int.
class Slow : public Counter {
public:
    Slow() {
        // The other channel and the long interval put this component on a schedule of its own,
        // apart from the plain Counter beside it.
        syncChannel = 1;
        syncInterval = 5.0f;
    }
};

// The server's objects and the client's copies are both built here. They must have the same
// components in the same order, because an object's state is written one component after another.
GameObject& MakeObject(const std::string& asset) {
    GameObject& object = GameObject::Create(asset);
    object.AddComponent<NetworkIdentity>().assetId = asset;
    object.AddComponent<Counter>();
    // A Slow is a Counter too. The tests expect GetComponent<Counter>() to give the plain one, so
    // that one is added first.
    if (asset == "pair") object.AddComponent<Slow>();
    return object;
}

class NetworkObjectsTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        ASSERT_TRUE(server.ConnectLocalClient(client));
        // The connection has to be up at the client before SetReady can succeed, and the second
        // Step then carries the ready state to the server.
        Step();
        ASSERT_TRUE(client.SetReady());
        Step();
    }
    void Step() {
        server.Update();
        client.Update();
        // References are resolved after the client has handled its messages, when the objects
        // spawned by them exist.
        clientObjects.ResolveSpawned();
    }
    // The time is a number chosen by the test, in seconds. Send intervals can thus be crossed
    // exactly and without waiting.
    void Send(double now) {
        serverObjects.Update(now);
        Step();
    }
    Counter* Mirror(std::uint32_t netId) {
        NetworkIdentity* identity = clientObjects.Find(netId);
        return identity ? identity->GetComponent<Counter>() : nullptr;
    }

    // The order of the members matters: the object managers are built from the server and the
    // client, and the factory writes to madeAt, so all of these are declared before them and
    // outlive them.
    NetworkServer server;
    NetworkClient client;
    ServerObjects serverObjects{server};
    Vector3 madeAt{-1, -1, -1};  // where the factory was asked to make the last object
    ClientObjects clientObjects{client, [this](const std::string& asset, const Vector3& at) -> GameObject* {
                                    // Returning null is how the factory says that it has no
                                    // template for the asset.
                                    if (asset != "counter" && asset != "pair") return nullptr;
                                    madeAt = at;
                                    return &MakeObject(asset);
                                }};
};

TEST_F(NetworkObjectsTest, ASpawnCarriesTheFirstStateAndUpdatesCarryOnlyChanges) {
    GameObject& object = MakeObject("counter");
    object.SetPosition({3, 0, 4});
    auto& counter = *object.GetComponent<Counter>();
    counter.SetValue(7);
    counter.SetLabel("오크");
    // The second argument is the id of the owning connection. The local client has id 0, which is
    // why its copy counts as owned below.
    const std::uint32_t id = serverObjects.Spawn(*object.GetComponent<NetworkIdentity>(), 0u);
    ASSERT_NE(id, 0u);
    Step();
    Counter* mirror = Mirror(id);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->value, 7);
    EXPECT_EQ(mirror->label, "오크");
    EXPECT_EQ(mirror->resolved, 1);
    EXPECT_TRUE(clientObjects.Find(id)->IsOwned());
    EXPECT_EQ(mirror->Owner().Position().x, 3);
    EXPECT_EQ(madeAt, (Vector3{3, 0, 4})) << "made where the server placed it, so its creation step sees that";
    EXPECT_EQ(counter.DirtyMask(), 0x3u) << "a first state does not clear the mask";

    // The mask left from before the spawn goes out now and is cleared, which also starts the send
    // interval at 1.0.
    Send(1.0);
    EXPECT_EQ(counter.DirtyMask(), 0u);
    counter.SetValue(95);
    Send(1.05);  // within the send interval: nothing goes out
    EXPECT_EQ(mirror->value, 7);
    // The change made before 1.05 was held back and not lost: it stayed in the mask until 0.2 s
    // after the last send. The mask holds only bit 0x1, so the copy's label is left alone.
    Send(1.2);
    EXPECT_EQ(mirror->value, 95);
    EXPECT_EQ(mirror->label, "오크");
}

TEST_F(NetworkObjectsTest, AComponentNotDueWritesItsPartAndKeepsItsMask) {
    GameObject& object = MakeObject("pair");
    const std::uint32_t id = serverObjects.Spawn(*object.GetComponent<NetworkIdentity>());
    Step();
    auto& fast = *object.GetComponent<Counter>();
    auto& slow = *object.GetComponent<Slow>();
    Send(10.0);  // both sent once (the first state left their masks at 0: nothing due)
    slow.SetValue(2);
    Send(10.1);  // slow is due on channel 1 (first send)
    fast.SetValue(1);
    // The send at 10.1 cleared slow's mask, so this sets its bit again while its interval is still
    // running.
    slow.SetValue(3);
    Send(10.3);  // fast is due on channel 0; slow must wait its 5 s
    auto* mirrorSlow = clientObjects.Find(id)->GetComponent<Slow>();
    EXPECT_EQ(Mirror(id)->value, 1);
    EXPECT_EQ(mirrorSlow->value, 3) << "its part rides along in channel 0's message";
    EXPECT_EQ(slow.DirtyMask(), 0x1u) << "and it keeps its mask until it is due";
    // Slow's last send of its own was at 10.1, so with its 5 s it is due from 15.1 on.
    Send(15.2);
    EXPECT_EQ(slow.DirtyMask(), 0u);
}

TEST_F(NetworkObjectsTest, DestroyAndUnknownTemplatesAndLateReadyClients) {
    GameObject& unknown = GameObject::Create("x");
    // The server spawns this asset like the others and gives it an id. It is the client's factory
    // that does not know it.
    unknown.AddComponent<NetworkIdentity>().assetId = "dragon";
    const std::uint32_t unknownId = serverObjects.Spawn(*unknown.GetComponent<NetworkIdentity>());
    GameObject& object = MakeObject("counter");
    const std::uint32_t id = serverObjects.Spawn(*object.GetComponent<NetworkIdentity>());
    EXPECT_EQ(serverObjects.Spawn(*object.GetComponent<NetworkIdentity>()), 0u) << "spawned once";
    Step();
    EXPECT_EQ(clientObjects.Find(unknownId), nullptr);
    EXPECT_TRUE(Logged("No template for spawned asset dragon"));
    ASSERT_NE(clientObjects.Find(id), nullptr);

    serverObjects.Unspawn(*object.GetComponent<NetworkIdentity>());
    Step();
    EXPECT_EQ(clientObjects.Find(id), nullptr);
    EXPECT_EQ(clientObjects.Count(), 0u);

    // A client that becomes ready later is shown what exists then.
    NetworkClient late;
    ClientObjects lateObjects{late, [](const std::string& asset, const Vector3&) { return &MakeObject(asset); }};
    GameObject& second = MakeObject("counter");
    // Spawned before the late client connects, so the object can reach it only through what is
    // shown to it when it becomes ready.
    const std::uint32_t secondId = serverObjects.Spawn(*second.GetComponent<NetworkIdentity>());
    ASSERT_TRUE(late.Connect("127.0.0.1", server.Port()));
    // This client comes over a real socket, so the loop is bounded by real time and not by a
    // number of updates.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!lateObjects.Find(secondId) && std::chrono::steady_clock::now() < deadline) {
        server.Update(1);
        late.Update(1);
        // SetReady needs an established connection, so it is tried on each round, and the check of
        // IsReady keeps it from being sent again.
        if (late.IsConnected() && !late.Connection()->IsReady()) late.SetReady();
    }
    EXPECT_NE(lateObjects.Find(secondId), nullptr);
    EXPECT_EQ(lateObjects.Find(unknownId), nullptr);
}

}  // namespace
}  // namespace engine::net
