// The world objects' synchronised state and client calls over a host's in-process link:
// the state parts as bytes, and a monster that appears on the client, follows its health
// and receives its damage call.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/net/ClientObjects.hpp"
#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkIdentity.hpp"
#include "engine/net/NetworkServer.hpp"
#include "engine/net/RemoteCalls.hpp"
#include "engine/net/ServerObjects.hpp"
#include "replication/LayerWorldNetwork.hpp"
#include "replication/WorldStates.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/Pet.hpp"

namespace zarvo::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using engine::GameObject;
using engine::net::NetworkIdentity;

// Serialises one state into a fresh writer and hands back the raw bytes, with the return value of
// OnSerialize stored through reported when that is given. It does not call MarkSent, so the
// pending mask stays as it was and the caller decides when the change counts as sent.
Bytes Part(engine::net::NetworkBehaviour& state, bool initial, bool* reported = nullptr) {
    engine::NetworkWriter writer;
    const bool result = state.OnSerialize(writer, initial);
    if (reported) *reported = result;
    return writer.TakeBytes();
}

// The name serves as the asset id too, so it is the string the client's spawn function gets for
// this object. The world component goes on before its state component.
template <class World, class State>
std::pair<World*, State*> MakeObject(const std::string& name) {
    GameObject& object = GameObject::Create(name);
    object.AddComponent<NetworkIdentity>().assetId = name;
    World& world = object.AddComponent<World>();
    State& state = object.AddComponent<State>();
    return {&world, &state};
}

Monster& MakeMonster(const std::string& name) {
    // The structured binding yields pointers, and only the monster is returned; tests that need
    // the state fetch it again with GetComponent.
    auto [monster, state] = MakeObject<Monster, EntityState>(name);
    monster->_healthMax = {200, 0};
    return *monster;
}

// Server and client live in one process and one scene, so a server object and its client copy are
// two separate monsters side by side. The members objects and copies are built from server and
// client, so they must stay declared after them.
class WorldStateTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        WorldNetwork::Install(&network);
        RegisterWorldRemotes();
        ASSERT_TRUE(server.Listen(0, "127.0.0.1"));
        ASSERT_TRUE(server.ConnectLocalClient(client));
        // Calls and list changes find their two ends through this process-wide record. The client
        // is linked here but not yet ready, so a test can spawn objects first and let Ready send
        // them together.
        engine::net::NetworkSides::Current() = {&server, &objects, &client, &copies};
        engine::net::ListenForRemotes(&server, &objects, &client, &copies);
        ListenForWorldLists(client, copies);
        Step();
    }
    void TearDown() override {
        // The current sides, the remote registry and the installed network outlive the fixture,
        // while the first and last point at its members. They are emptied here so that the next
        // test does not meet pointers to destroyed objects.
        engine::net::NetworkSides::Current() = {};
        engine::net::RemoteRegistry::Get().Clear();
        WorldNetwork::Install(nullptr);
        EngineTest::TearDown();
    }

    void Step() {
        // The server goes first so that what it sends is handled by the client within the same
        // step. References are resolved last, when all spawns of that batch have been read and an
        // object can refer to one that came after it.
        server.Update();
        client.Update();
        copies.ResolveSpawned();
    }
    void Ready() {
        ASSERT_TRUE(client.SetReady());
        Step();
    }
    // The client's copy of a server object.
    Monster* CopyOf(const Monster& monster) {
        // The server object's net id is the key shared by both sides. The result is null while the
        // client holds no object of that id, so tests assert on it before reading fields.
        NetworkIdentity* copy = copies.Find(network.NetId(monster.Owner()));
        return copy ? copy->Owner().GetComponent<Monster>() : nullptr;
    }

    LayerWorldNetwork network;
    engine::net::NetworkServer server;
    engine::net::NetworkClient client;
    engine::net::ServerObjects objects{server};
    // The client builds a monster for whatever asset id it receives, so only monsters can be
    // spawned over the link in these tests. The suffix keeps the copy's name apart from the server
    // object's.
    engine::net::ClientObjects copies{client, [](const std::string& assetId, const engine::Vector3&) -> GameObject* {
                                          return &MakeMonster(assetId + " (copy)").Owner();
                                      }};
};

TEST_F(WorldStateTest, UpdatePartsCarryTheMaskPerLevelThenTheChangedFieldsAndReadBackIntoACopy) {
    Monster& monster = MakeMonster("Slime");
    Monster& monsterCopy = MakeMonster("Slime copy");
    monster.setHealth(120);
    auto [coin, coinState] = MakeObject<DropCoin, DropCoinState>("Coin");
    auto [coinCopy, coinCopyState] = MakeObject<DropCoin, DropCoinState>("Coin copy");
    auto [item, itemState] = MakeObject<DropItem, DropItemState>("Item");
    auto [itemCopy, itemCopyState] = MakeObject<DropItem, DropItemState>("Item copy");
    auto [aura, auraState] = MakeObject<BuffSkillEffect, AuraSkillEffectState>("Aura");
    auto [auraCopy, auraCopyState] = MakeObject<BuffSkillEffect, AuraSkillEffectState>("Aura copy");
    auto [pet, petState] = MakeObject<Pet, PetState>("Pup");
    auto [petCopy, petCopyState] = MakeObject<Pet, PetState>("Pup copy");
    auto* monsterState = monster.GetComponent<EntityState>();
    auto* monsterCopyState = monsterCopy.GetComponent<EntityState>();
    // Building the objects and setting the health to 120 leaves bits pending. Marking them sent
    // gives the cases a zero mask to start from, otherwise the unchanged monster would not yield a
    // lone 0x00.
    for (auto* s : std::vector<engine::net::NetworkBehaviour*>{monsterState, coinState, itemState, auraState, petState})
        s->MarkSent(0);

    // One change to a source object, the exact bytes of the update it causes, and the check on the
    // copy that reads those bytes. The cases share the objects and run in order, so the values set
    // by one case are still there in the next.
    struct Case {
        const char* what;
        std::function<void()> change;
        engine::net::NetworkBehaviour* state;
        Bytes part;
        bool reported;
        engine::net::NetworkBehaviour* copy;
        std::function<bool()> copied;
    };
    // Numbers are packed: up to 240 in one byte, then 240 + 256 × (first − 241) + second for first
    // bytes 0xF1 to 0xF8. So 0xF1 0x3C is 240 + 60 = 300, and the gold's mask 0xF4 0x10 is 240 +
    // 768 + 16 = 1024, bit 10. After 0xF9 come two bytes added to 2288: 0x37 0x10 gives 2288 +
    // 14080 + 16 = 16384, bit 14. An unchanged state still writes its zero mask, though it reports
    // false.
    const std::vector<Case> cases{
        {"monster unchanged", [] {}, monsterState, {0x00}, false, monsterCopyState, [] { return true; }},
        {"monster health 120 -> 95",
         [&] { monster.setHealth(95); },
         monsterState,
         {0x08, 0x5F},
         true,
         monsterCopyState,
         [&] { return monsterCopy.health() == 95; }},
        {"monster gold only: the mask at the level's start",
         [&] { monster.setGold(300); },
         monsterState,
         {0xF4, 0x10, 0xF1, 0x3C},
         true,
         monsterCopyState,
         [&] { return monsterCopy.gold() == 300; }},
        {"coin unchanged", [] {}, coinState, {0x00}, false, coinCopyState, [] { return true; }},
        {"coin gold 300",
         [&] { coin->setGold(300); },
         coinState,
         {0x01, 0xF1, 0x3C},
         true,
         coinCopyState,
         [&] { return coinCopy->gold() == 300; }},
        {"item name and magic id",
         [&] {
             // Two changes before one part share a mask: bits 0 and 1 make 0x03. The name follows
             // as a two-byte length, low byte first, and its letters; the id 5 comes last.
             item->setItemName("ab");
             item->setMagicId(5);
         },
         itemState,
         {0x03, 0x02, 0x00, 0x61, 0x62, 0x05},
         true,
         itemCopyState,
         [&] { return itemCopy->item_name() == "ab" && itemCopy->magicid() == 5; }},
        {"pet defends no more: the whole mask closes the Entity level, then opens the Pet's",
         [&] { pet->setDefendOwner(false); },
         petState,
         {0xF9, 0x37, 0x10, 0xF9, 0x37, 0x10, 0x00},
         true,
         petCopyState,
         [&] { return !petCopy->defendOwner() && petCopy->autoAttack(); }},
        {"pet level 2 and experience, capped without an owner at 60",
         [&] {
             // The mask 0xF9 0x17 0x14 is 2288 + 5888 + 20 = 8196, which is bit 13 for the
             // experience and bit 2 for the level. Each class level writes the whole mask before
             // its own fields, so it stands once before the level 2 and again before the
             // experience.
             pet->setLevel(2);
             pet->setExperience(300);
         },
         petState,
         {0xF9, 0x17, 0x14, 0x02, 0xF9, 0x17, 0x14, 0x3C},
         true,
         petCopyState,
         [&] { return petCopy->level() == 2 && petCopy->experience() == 60; }},
        {"aura buff name only",
         [&] { aura->setBuffName("B"); },
         auraState,
         {0x04, 0x04, 0x01, 0x00, 0x42},
         true,
         auraCopyState,
         [&] { return auraCopy->buffName() == "B"; }},
    };
    for (const auto& c : cases) {
        c.change();
        bool reported = false;
        const Bytes part = Part(*c.state, false, &reported);
        EXPECT_EQ(part, c.part) << c.what;
        EXPECT_EQ(reported, c.reported) << c.what;
        // Without this the bit of one case would leak into the next on the same object: the gold
        // case would still carry the health bit 0x08 and its value.
        c.state->MarkSent(0);
        engine::NetworkReader reader(part);
        c.copy->OnDeserialize(reader, false);
        // A remainder of zero shows that reader and writer agree on the length of every field. One
        // byte left over would shift whatever is read next from the same message.
        EXPECT_EQ(reader.Remaining(), 0u) << c.what;
        EXPECT_TRUE(c.copied()) << c.what;
    }
}

TEST_F(WorldStateTest, AMonstersFirstStateIsEveryEntityFieldInBitOrder) {
    Monster& monster = MakeMonster("Slime");
    monster.setHealth(120);
    // A first state has no mask, so the reader relies on the order alone. Strings carry a two-byte
    // length, low byte first. The current skill −1 is packed as the unsigned 0xFFFFFFFF: the
    // marker 0xFB and four bytes.
    const Bytes expected{0x04, 0x00, 'I',  'D',  'L',  'E',  // _state
                         0x00,                               // _target none
                         0x01, 0x78, 0x01,                   // level, health 120, mana
                         0x00, 0x00, 0x00, 0x00,             // _golddrop
                         0x00, 0x00, 0x00, 0x00,             // skills, buffs (empty lists)
                         0xFB, 0xFF, 0xFF, 0xFF, 0xFF,       // currentSkill -1
                         0x00, 0x00,                         // inventory
                         0x00, 0x00};                        // _gold, pk
    bool reported = false;
    EXPECT_EQ(Part(*monster.GetComponent<EntityState>(), true, &reported), expected);
    EXPECT_TRUE(reported);
    // The change to 120 is still pending after the first state, so a later update can carry it
    // too. Only MarkSent clears the bits.
    EXPECT_NE(monster.syncMask().Bits(), 0u) << "a first state does not clear the mask";
}

TEST_F(WorldStateTest, AMonsterAppearsOnTheClientFollowsItsHealthAndReceivesItsDamageCall) {
    Monster& monster = MakeMonster("Slime");
    Monster& other = MakeMonster("Bat");
    monster.setHealth(120);
    Skill skill;
    skill.hash = 77;
    monster.SkillsAdd(skill);
    network.Spawn(monster.Owner());
    network.Spawn(other.Owner());
    // The two targets form a circle, so no spawn order could satisfy both references on arrival.
    // One of them has to wait for ResolveSpawned.
    other.setTarget(&monster);
    monster.setTarget(&other);  // the monster arrives first and refers to one that arrives after it
    Ready();

    Monster* copy = CopyOf(monster);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->health(), 120);
    EXPECT_EQ(copy->currentSkill(), -1);
    ASSERT_EQ(copy->skills().size(), 1u);
    EXPECT_EQ(copy->skills()[0].hash, 77);
    EXPECT_EQ(copy->target(), CopyOf(other)) << "resolved once both objects exist";
    ASSERT_NE(copy->target(), nullptr);

    monster.setHealth(95);
    // The setter only marks the field; the update is written when the schedule runs. Step then
    // delivers it, so both calls are needed before the copy shows 95.
    objects.Update(1.0);
    Step();
    EXPECT_EQ(copy->health(), 95);
    EXPECT_EQ(monster.syncMask().Bits(), 0u) << "the schedule cleared the world object's mask";
    // A second run with an empty mask must leave the copy as it is.
    objects.Update(2.0);
    Step();
    EXPECT_EQ(copy->health(), 95);

    // The call runs its body on the client copy only. Both monsters live in this process, so the
    // colour of each is checked to tell the two sides apart.
    monster.SendRpcOnDamageReceived(25, DamageType::Crit, SkillType::Fire);
    Step();
    EXPECT_EQ(copy->bodyColor(), (Color{1, 73.0f / 255, 0})) << "the fire hit's colour on the client copy";
    EXPECT_EQ(monster.bodyColor(), Color{}) << "the server's own monster runs no client body";
}

TEST_F(WorldStateTest, ChangesThatFollowASpawnInItsBatchOutliveTheReferenceResolution) {
    Monster& monster = MakeMonster("Slime");
    Monster& other = MakeMonster("Bat");
    monster.setHealth(120);
    network.Spawn(monster.Owner());
    network.Spawn(other.Owner());
    monster.setTarget(&other);  // arrives after the monster
    ASSERT_TRUE(client.SetReady());
    // Only the server is pumped, so the spawns wait unread on the client's side. Calling Ready or
    // Step here would let the client resolve the references before the later changes arrive, and
    // the test would lose its point.
    server.Update();  // the spawns go out
    // In the same batch, after the spawn: a list change and a field update.
    Buff buff;
    buff.hash = 5;
    monster.BuffsAdd(buff);
    monster.setHealth(95);
    // Puts the health update behind the spawns and the buff already sent. The client then reads
    // all of it in a single update, before any reference is resolved.
    objects.Update(1.0);
    client.Update();
    // The resolution fills in the target from the spawn data after newer values have been read. It
    // must touch the reference alone: reading the whole first state again would bring back health
    // 120 and an empty buff list.
    copies.ResolveSpawned();

    Monster* copy = CopyOf(monster);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->target(), CopyOf(other)) << "the reference resolved";
    ASSERT_NE(copy->target(), nullptr);
    ASSERT_EQ(copy->buffs().size(), 1u) << "the list change was not undone by the first state";
    EXPECT_EQ(copy->buffs()[0].hash, 5);
    EXPECT_EQ(copy->health(), 95) << "the update was not undone by the first state";
}

TEST_F(WorldStateTest, TheClientCallsTravelAsHashNetIdAndArgumentsOnChannelOne) {
    Ready();
    Monster& monster = MakeMonster("Slime");
    network.Spawn(monster.Owner());
    Step();
    std::vector<Bytes> calls;
    // From here the payloads land in the local vector and can be compared byte by byte. The
    // handler refers to that vector, so the client must not be pumped after the test body ends.
    client.Handlers().Register(engine::net::RemoteMessage::Call,
                               [&](engine::net::NetworkConnection&, std::span<const std::uint8_t> payload) {
                                   // The span only views the message's bytes, so each payload is
                                   // copied to be compared after the step.
                                   calls.emplace_back(payload.begin(), payload.end());
                               });
    monster.SendRpcOnDamageReceived(-1, DamageType::Block, SkillType::Ice);
    monster.SendRpcAudioEffect("roar");
    Step();
    // Ids up to 240 pack into a single byte, and this test spawns one object, so the cast stands
    // for the whole packed id.
    const std::uint8_t id = static_cast<std::uint8_t>(network.NetId(monster.Owner()));
    ASSERT_EQ(calls.size(), 2u);
    // The marker 0xFB and four bytes, low byte first, hold the call's hash 0xE8235268. After the
    // id comes −1 in the same five-byte form, then each enum as four bytes, low byte first: 1 for
    // Block and 2 for Ice.
    EXPECT_EQ(calls[0],
              (Bytes{0xFB, 0x68, 0x52, 0x23, 0xE8, id, 0xFB, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(calls[1], (Bytes{0xFB, 0x17, 0xA8, 0x32, 0x11, id, 0x04, 0x00, 'r', 'o', 'a', 'r'}));
}

TEST_F(WorldStateTest, ListChangesTravelAtOnceAndAClientRefusesAnIndexOutsideItsList) {
    Ready();
    Monster& monster = MakeMonster("Slime");
    network.Spawn(monster.Owner());
    Step();
    Monster* copy = CopyOf(monster);
    ASSERT_NE(copy, nullptr);
    Buff a, b;
    a.hash = 1;
    b.hash = 2;
    // List operations need no run of objects.Update, which this test does not call at all: Step is
    // enough to bring them to the copy. Field changes wait for the schedule instead.
    monster.BuffsAdd(a);
    monster.BuffsAdd(b);
    monster.BuffsSet(1, b);  // equal: sends nothing
    Step();
    ASSERT_EQ(copy->buffs().size(), 2u);
    EXPECT_EQ(copy->buffs()[1].hash, 2);
    // Removing index 0 moves the later entry down, so the copy must hold the buff with hash 2 at
    // index 0. A copy that dropped the wrong end would keep hash 1.
    monster.BuffsRemoveAt(0);
    Step();
    ASSERT_EQ(copy->buffs().size(), 1u);
    EXPECT_EQ(copy->buffs()[0].hash, 2);
    monster.BuffsClear();
    Step();
    EXPECT_TRUE(copy->buffs().empty());

    // An item naming a pet that this client has not spawned reads with no pet; the rest stays.
    Item item;
    item.hash = 42;
    item.petSummoned.netId = 99;
    monster.InventoryAdd(ItemSlot(item, 3));
    Step();
    ASSERT_EQ(copy->inventory().size(), 1u);
    EXPECT_EQ(copy->inventory()[0].item.petSummoned.netId, 0u);
    EXPECT_EQ(copy->inventory()[0].item.hash, 42);
    EXPECT_EQ(copy->inventory()[0].amount, 3);

    // A forged set at index 3 of an empty list: dropped, nothing read past the list.
    engine::NetworkWriter forged;
    // The message is put together by hand in the order the client reads it: net id, hash of the
    // list, operation byte, index, element. The buffs were cleared above, so index 3 is out of
    // range while the rest is well formed.
    forged.WritePackedUInt32(network.NetId(monster.Owner()));
    forged.WritePackedUInt32(Entity::kBuffsHash);
    forged.WriteByte(static_cast<std::uint8_t>(SyncListOp::Set));
    forged.WritePackedUInt32(3);
    for (std::uint8_t byte : engine::NetWrite(a)) forged.WriteByte(byte);
    ASSERT_TRUE(server.Find(0)->Send(9, forged.Bytes()));
    Step();
    EXPECT_TRUE(copy->buffs().empty());
}

}  // namespace
}  // namespace zarvo::test
