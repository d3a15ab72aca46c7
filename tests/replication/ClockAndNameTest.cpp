// The network clock and the name component over a map server's layer: their wire parts,
// the clock's schedule and the offset a client takes from it; and an NPC's offers, which
// travel in its first state.
#include <gtest/gtest.h>

#include "engine/core/GameObject.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "replication/NetworkName.hpp"
#include "replication/NetworkNpcOffers.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "replication/NetworkTime.hpp"
#include "tests/replication/ReplicationTestSupport.hpp"
#include "world/creatures/Npc.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/skills/Skill.hpp"

namespace zarvo::test {
namespace {

using engine::GameObject;
using engine::net::NetworkIdentity;

class ClockAndNameTest : public MapServerTest {
protected:
    void TearDown() override {
        NetworkTime::ResetOffset();
        MapServerTest::TearDown();
    }
    // A client's network clock that received the server time `sent` at local game time 2.
    NetworkTime& ClientClockAfter(const Bytes& sent) {
        engine::net::NetworkSides::Current() = {nullptr, nullptr, &host, nullptr};
        clock->Set(0);
        Frames(8, 0.25);
        auto& time = GameObject::Create("Clock").AddComponent<NetworkTime>();
        engine::NetworkReader reader(sent);
        time.OnDeserialize(reader, false);
        return time;
    }
    NetworkIdentity& Spawn(GameObject& object) {
        auto& identity = *object.GetComponent<NetworkIdentity>();
        objects.Spawn(identity);
        Step();
        return identity;
    }
};

TEST_F(ClockAndNameTest, TheClockSendsTheServerTimeAsOneFloatEveryFiveSeconds) {
    clock->Set(0);
    Frames(8, 0.25);  // game time 2.0
    GameObject& object = GameObject::Create("Clock");
    object.AddComponent<NetworkIdentity>().assetId = "clock";
    object.AddComponent<NetworkTime>();
    Spawn(object);
    ASSERT_EQ(hostReceived.spawns.size(), 1u);
    EXPECT_EQ(SpawnParts(hostReceived.spawns[0]), std::vector<Bytes>{FloatBytes(2.0f)});

    // Dirty every frame; the first update goes out at once, the next after more than 5 s.
    std::vector<double> sentAt;
    for (int i = 0; i < 48; ++i) {  // 12 s
        const std::size_t before = hostReceived.states.size();
        Frame(0.25);
        if (hostReceived.states.size() > before) sentAt.push_back(engine::Time::GameTime());
    }
    ASSERT_EQ(sentAt, (std::vector<double>{2.25, 7.5, 12.75}));
    EXPECT_EQ(StateParts(hostReceived.states[1]), FloatBytes(7.5f));
    EXPECT_EQ(NetworkTime::offset(), 0) << "the server keeps its own clock";
    EXPECT_EQ(NetworkTime::time(), engine::Time::GameTime());
}

TEST_F(ClockAndNameTest, AClientTakesTheOffsetAtEachReceptionWithoutTravelTime) {
    const Bytes sent = FloatBytes(1000.5f);
    NetworkTime& time = ClientClockAfter(sent);
    EXPECT_EQ(NetworkTime::offset(), 998.5);
    EXPECT_EQ(NetworkTime::time(), 1000.5) << "right after a reception the client sees the sent time";
    Frames(4, 0.25);
    EXPECT_EQ(NetworkTime::time(), 1001.5);

    // A host reads its own clock's state and keeps offset 0.
    engine::net::NetworkSides::Current() = {&server, &objects, &host, nullptr};
    engine::NetworkReader again(sent);
    time.OnDeserialize(again, true);
    EXPECT_EQ(NetworkTime::offset(), 998.5) << "unchanged by a host's own state";
    NetworkTime::ResetOffset();
    engine::NetworkReader third(sent);
    time.OnDeserialize(third, true);
    EXPECT_EQ(NetworkTime::offset(), 0);
}

// The end times a client holds are the server's (a cooldown over when the server loaded
// the character, a cast ending 1.5 s on): the client reads them against the server's
// clock, not its own game clock, which started later and lost what its long frames lost.
TEST_F(ClockAndNameTest, AClientReadsTheServersEndTimesAgainstTheServersClock) {
    LayerWorldNetwork network;
    WorldNetwork::Install(&network);
    ClientClockAfter(FloatBytes(1000.5f));

    Skill loaded, casting;
    loaded.cooldownEnd = 1000.5f;
    casting.castTimeEnd = 1002.0f;
    EXPECT_EQ(Entity::NetworkNow(), 1000.5);
    EXPECT_TRUE(loaded.IsReady(Entity::NetworkNow())) << "ready on the server, ready here";
    EXPECT_FLOAT_EQ(casting.CastTimeRemaining(Entity::NetworkNow()), 1.5f);
    Frames(4, 0.25);
    EXPECT_FLOAT_EQ(casting.CastTimeRemaining(Entity::NetworkNow()), 0.5f);
    WorldNetwork::Install(nullptr);
}

TEST_F(ClockAndNameTest, TheNameTravelsInTheFirstStateAndInEveryUpdateOfItsObject) {
    GameObject& object = GameObject::Create("오크 전사");
    object.AddComponent<NetworkIdentity>().assetId = "monster";
    object.AddComponent<NetworkName>();
    auto& marker = object.AddComponent<Marker>();
    Spawn(object);
    engine::NetworkWriter name;
    name.WriteText("오크 전사");
    ASSERT_EQ(hostReceived.spawns.size(), 1u);
    EXPECT_EQ(SpawnParts(hostReceived.spawns[0]), (std::vector<Bytes>{name.Bytes(), {}}));

    Frame();
    EXPECT_TRUE(hostReceived.states.empty()) << "the name alone is never due";
    object.SetName("오크 대장");
    marker.SetDirtyBits(0x4);
    Frame();
    ASSERT_EQ(hostReceived.states.size(), 1u);
    engine::NetworkWriter update;
    update.WriteText("오크 대장");
    update.WritePackedUInt32(0x4);
    EXPECT_EQ(StateParts(hostReceived.states[0]), update.Bytes());

    // A client copy takes the name it reads.
    GameObject& copy = GameObject::Create("copy");
    auto& mirror = copy.AddComponent<NetworkName>();
    engine::NetworkReader reader(name.Bytes());
    mirror.OnDeserialize(reader, true);
    EXPECT_EQ(copy.Name(), "오크 전사");
}

TEST(NpcOffersTest, TheSceneSetOffersReachTheClientsCopyOfTheSharedTemplate) {
    // The map's NPC, as its scene sets it, and a client's copy of the template.
    GameObject& map = GameObject::Create("Guild Master");
    Npc& sent = map.AddComponent<Npc>();
    auto& offers = map.AddComponent<NetworkNpcOffers>();
    sent.welcome = "길드를 만들거나 관리하려면 말을 걸게.";
    sent.saleItems = {"펫 먹이"};
    sent.quests = {"슬라임 사냥", "슬라임 젤리 모으기"};
    sent.teleport_scene = "Field";
    sent.teleport_position = {{0, 0, 0}, {2, -3, 0.5f}};
    sent.offersGuildManagement = true;
    sent.offersPetRevive = false;
    GameObject& copy = GameObject::Create("Shopkeeper");
    Npc& received = copy.AddComponent<Npc>();
    received.saleItems = {"강화석", "체력 물약"};
    received.offersGuildManagement = false;
    received.offersPetRevive = true;

    engine::NetworkWriter first;
    ASSERT_TRUE(offers.OnSerialize(first, true));
    engine::NetworkReader reader(first.Bytes());
    copy.AddComponent<NetworkNpcOffers>().OnDeserialize(reader, true);
    EXPECT_EQ(received.welcome, sent.welcome);
    EXPECT_EQ(received.saleItems, sent.saleItems);
    EXPECT_EQ(received.quests, sent.quests);
    EXPECT_EQ(received.teleport_scene, "Field");
    ASSERT_EQ(received.teleport_position.size(), 2u);
    EXPECT_EQ(received.teleport_position[1].y, -3);
    EXPECT_EQ(received.teleport_position[1].z, 0.5f);
    EXPECT_TRUE(received.offersGuildManagement);
    EXPECT_FALSE(received.offersPetRevive);

    engine::NetworkWriter update;
    EXPECT_FALSE(offers.OnSerialize(update, false)) << "the offers never change";
    EXPECT_TRUE(update.Bytes().empty());
}

}  // namespace
}  // namespace zarvo::test
