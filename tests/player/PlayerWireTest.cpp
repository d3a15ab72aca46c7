// The player's wire table as the wire carries it: argument bytes of the commands with
// unusual encodings, the table's order, declared channels and sending rule, targeted calls
// without arguments, commands taken from either channel, and the owner check on the map
// server.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>
#include <tuple>
#include <type_traits>
#include <vector>
#include <string>

#include "engine/net/MessageFrame.hpp"
#include "tests/player/PlayerTestSupport.hpp"

namespace zarvo::test {
namespace {

using namespace player_wire;

class PlayerWireTest : public MapServerWithPlayers {};

// An argument value that every command must refuse, in one of two kinds: an index, count or
// amount out of every range (-1, or the type's largest), no number, a name of nothing, an
// object that does not exist, an item of no template.
template <class T>
T Refused(int kind) {
    if constexpr (std::is_same_v<T, bool>) {
        return kind == 0;
    } else if constexpr (std::is_integral_v<T>) {
        return kind == 0 ? T{-1} : std::numeric_limits<T>::max();
    } else if constexpr (std::is_floating_point_v<T>) {
        return kind == 0 ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return kind == 0 ? std::string("\x01없는 이름") : std::string(300, 'z');
    } else if constexpr (std::is_same_v<T, engine::Vector2>) {
        return {Refused<float>(kind), Refused<float>(kind)};
    } else if constexpr (std::is_same_v<T, engine::Vector3>) {
        return {Refused<float>(kind), Refused<float>(kind), Refused<float>(kind)};
    } else if constexpr (std::is_same_v<T, ObjectHandle>) {
        return ObjectHandle{kind == 0 ? 0x7fffffu : 0xffffffffu};
    } else if constexpr (std::is_same_v<T, ItemSlot>) {
        ItemSlot slot;
        slot.item.hash = 0x1badf00d;
        slot.amount = Refused<std::int32_t>(kind);
        return slot;
    } else if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
        return {Refused<std::int32_t>(kind), 30};
    } else {
        return T{};  // the records of the calls to clients (an item, a guild, a party): never sent here
    }
}

// What no refused command may change of a player.
struct Holdings {
    std::int64_t gold, coins;
    std::vector<ItemSlot> inventory, equipment;
    engine::Vector3 position;
    static Holdings Of(const Player& p) {
        return {p.gold(), p.coins(), p.inventory(), p.equipment(), p.Owner().Position()};
    }
};

TEST_F(PlayerWireTest, CommandArgumentsTravelInTheirEncodings) {
    const std::size_t p = AddPlayer("Alice");
    struct Case {
        const char* what;
        std::function<Bytes()> send;
        const char* bytes;
    };
    const Case cases[] = {
        {"empty index array", [&] { return CaptureCommand(p, kCmdCraft, std::vector<std::int32_t>{}); }, "00 00"},
        {"index array",
         [&] {
             return CaptureCommand(p, kCmdCraft, std::vector<std::int32_t>{3, -1});
         },
         "02 00 03 FB FF FF FF FF"},
        {"no target", [&] { return CaptureCommand(p, kCmdSetTarget, ObjectHandle{}); }, "00"},
        {"target 7", [&] { return CaptureCommand(p, kCmdSetTarget, ObjectHandle{7}); }, "07"},
        {"gold of five bytes", [&] { return CaptureCommand(p, kCmdTradeOfferGold, std::int64_t{0x0102030405}); },
         "FC 05 04 03 02 01"},
        {"gold 2^32", [&] { return CaptureCommand(p, kCmdTradeOfferGold, std::int64_t{1} << 32); },
         "FC 00 00 00 00 01"},
        {"no arguments", [&] { return CaptureCommand(p, kCmdRespawn); }, ""},
        {"bool", [&] { return CaptureCommand(p, kCmdPartySetGoldShare, true); }, "01"},
        {"text and two ints",
         [&] { return CaptureCommand(p, kCmdDecreseInventoryMaterial, std::string("ab"), std::int32_t{2}); },
         "02 00 61 62 02"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexOf(c.send()), c.bytes) << c.what;
}

// The whole frame of a command: [length][type 5][hash, packed][network id][arguments].
TEST_F(PlayerWireTest, CommandsTravelInWholeFrames) {
    const std::size_t p = AddPlayer("Alice");
    ASSERT_LE(NetId(P(p)), 240u) << "one byte when packed";
    const std::string id = HexOf(Bytes{static_cast<std::uint8_t>(NetId(P(p)))});
    Bytes frame;
    server.Handlers().Register(engine::net::RemoteMessage::Command, [&](engine::net::NetworkConnection&,
                                                                        std::span<const std::uint8_t> payload) {
        frame = *engine::net::MessageFrame::Pack(engine::net::RemoteMessage::Command, payload);
    });
    struct Case {
        const char* what;
        std::function<void()> send;
        std::string frame;
    };
    const Case cases[] = {
        {"town portal to (1.5, -2)",
         [&] {
             Send(p, kCmdTownPortal, engine::Vector2{1.5f, -2});
         },
         "0E 00 05 00 FB BF 1B 25 CB " + id + " 00 00 C0 3F 00 00 00 C0"},
        {"cancel action", [&] { Send(p, kCmdCancelAction); }, "06 00 05 00 FB 31 43 BB 8B " + id},
    };
    for (const Case& c : cases) {
        frame.clear();
        c.send();
        EXPECT_EQ(HexOf(frame), c.frame) << c.what;
    }
    engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
}

TEST_F(PlayerWireTest, TheTableHoldsEveryCallOnceInRegistrationOrder) {
    const auto& table = Table();
    std::set<std::uint32_t> hashes;
    std::set<std::string_view> reliable;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const WireEntry& e = table[i];
        const auto kind = i < kCommandCount    ? RemoteKind::Command
                          : i == kCommandCount ? RemoteKind::ClientCall
                                               : RemoteKind::TargetCall;
        EXPECT_EQ(e.kind, kind) << e.name;
        EXPECT_TRUE(hashes.insert(e.hash).second) << e.name;
        if (e.channel == 0) reliable.insert(e.name);
        EXPECT_LE(e.channel, 1) << e.name;
        // Every line is a one-shot action or its answer: none may be lost on the way.
        EXPECT_EQ(e.SendChannel(), engine::net::kReliableChannel) << e.name << " is sent reliably";
    }
    EXPECT_EQ(table.front().name, "CmdRespawn");
    EXPECT_EQ(table[74].name, "CmdItemMallBuyGold");
    EXPECT_EQ(table[75].name, "CmdRedeemStorePurchase");
    EXPECT_EQ(table[76].name, "RpcUsedItem");
    EXPECT_EQ(table.back().name, "TargetStorePurchaseResult");
    EXPECT_EQ(reliable,
              (std::set<std::string_view>{"CmdRespawn", "CmdNavigateDestination", "CmdNavigateVelocity", "CmdUseSkill",
                                          "CmdEnterCoupon", "CmdUnlockItem", "CmdSetTarget", "CmdClearTarget",
                                          "CmdRedeemStorePurchase", "TargetStorePurchaseResult"}));
    EXPECT_EQ(kLists[0].hash, 0x8714df6bu);
    EXPECT_EQ(kLists[1].hash, 0x4dbb9f14u);
    EXPECT_EQ(kLists[2].hash, 0xeb02b765u);
    EXPECT_EQ(kClassName, "Player");
    for (const WireEntry& e : table)
        EXPECT_NE(engine::net::RemoteRegistry::Get().Find(e.kind == RemoteKind::Command, e.hash), nullptr) << e.name;
}

TEST_F(PlayerWireTest, TargetedCallsReachOnlyTheOwnerWithTheirArguments) {
    const std::size_t alice = AddPlayer("Alice");
    const std::size_t bob = AddPlayer("Bob");
    const std::size_t before = Calls(bob).size();
    P(alice).SendTargetWarpEffect();
    P(alice).SendTargetDropItem();
    P(alice).SendTargetCatchDropItem();
    P(alice).SendTargetItemBuyResult(true);
    Settle();
    struct Want {
        std::uint32_t hash;
        const char* arguments;
    };
    const Want wants[] = {{0xc0cd7729, ""}, {0x2c8fcf92, ""}, {0xcc03cb8d, ""}, {0xe6f57580, "01"}};
    ASSERT_EQ(Calls(alice).size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Calls(alice)[i].hash, wants[i].hash) << i;
        EXPECT_EQ(Calls(alice)[i].netId, NetId(P(alice)));
        EXPECT_EQ(HexOf(Calls(alice)[i].arguments), wants[i].arguments) << i;
    }
    EXPECT_EQ(Calls(bob).size(), before) << "targeted calls go to the owner only";

    // A record travels whole: the party as the owner's client reads it.
    P(alice).party.notice = "사냥";
    P(alice).party.members = std::vector<std::string>{"Alice", "Bob"};
    P(alice).party.shareGold = true;
    P(alice).SendTargetPartySync();
    Settle();
    ASSERT_EQ(Calls(alice).size(), 5u);
    EXPECT_EQ(Calls(alice)[4].hash, 0x1ac723b1u);
    const auto [party] = DecodeArguments<Party>(Calls(alice)[4].arguments);
    EXPECT_EQ(party.notice, "사냥");
    EXPECT_EQ(party.members, P(alice).party.members);
    EXPECT_TRUE(party.shareGold);
    EXPECT_FALSE(party.shareExperience);
}

TEST_F(PlayerWireTest, TheServerRunsCommandsOfTheOwnerOnly) {
    const std::size_t alice = AddPlayer("Alice");
    const std::size_t bob = AddPlayer("Bob");
    SendAs(bob, alice, kCmdTradeOfferGold, std::int64_t{5});
    EXPECT_TRUE(Logged("Command CmdTradeOfferGold from connection " + std::to_string(C(bob).connectionId) +
                       " dropped: it does not own object " + std::to_string(NetId(P(alice)))));

    // A message too short for its arguments does not run.
    engine::NetworkWriter truncated;
    truncated.WritePackedUInt32(kCmdTakeLootItem.hash);
    truncated.WritePackedUInt32(NetId(P(alice)));
    SendRaw(alice, truncated.Bytes(), kCmdTakeLootItem.SendChannel());
    EXPECT_TRUE(Logged("CmdTakeLootItem threw"));
}

// The channel is not part of a command's bytes: the server runs one whatever channel it
// came on, the declared one (unreliable for most) as well as the reliable one the client
// uses. A send on the unreliable channel may be dropped, so it is repeated until it lands.
TEST_F(PlayerWireTest, TheServerTakesACommandFromEitherChannel) {
    const std::size_t alice = AddPlayer("Alice");
    struct Case {
        const char* what;
        std::uint32_t hash;
        std::uint8_t channel;
        const char* event;
    };
    const Case cases[] = {
        {"declared 1, on 1", kCmdCancelAction.hash, 1, "CancelAction"},
        {"declared 1, on 0", kCmdCancelAction.hash, 0, "CancelAction"},
        {"declared 0, on 1", kCmdRespawn.hash, 1, "Respawn"},
    };
    for (const Case& c : cases) {
        P(alice).cmdEvents.clear();
        engine::NetworkWriter w;
        w.WritePackedUInt32(c.hash);
        w.WritePackedUInt32(NetId(P(alice)));
        for (int attempt = 0; attempt < 50 && !P(alice).cmdEvents.contains(c.event); ++attempt)
            SendRaw(alice, w.Bytes(), c.channel);
        EXPECT_EQ(P(alice).cmdEvents, std::set<std::string>{c.event}) << c.what;
    }
}

// Every command with arbitrary argument bytes from the owner: the server reads or drops
// each, and keeps running (a body that trusts a value shows here, under the sanitizers).
TEST_F(PlayerWireTest, NoCommandWithArbitraryArgumentsHurtsTheServer) {
    const std::size_t alice = AddPlayer("Alice");
    const std::size_t bob = AddPlayer("Bob");
    engine::Random bytes(7);
    for (const WireEntry& e : Table()) {
        if (e.kind != RemoteKind::Command) continue;
        for (int round = 0; round < 4; ++round) {
            engine::NetworkWriter w;
            w.WritePackedUInt32(e.hash);
            w.WritePackedUInt32(NetId(P(alice)));
            const int count = bytes.Range(0, 14);
            for (int i = 0; i < count; ++i) w.WriteByte(static_cast<std::uint8_t>(bytes.Range(0, 256)));
            C(alice).client.Connection()->Send(engine::net::RemoteMessage::Command, w.Bytes(), e.SendChannel());
        }
        SendRaw(alice, {}, e.SendChannel());  // waits until the server has read them
        Frame();
    }
    Advance(2);
    EXPECT_EQ(Player::FindOnline("Alice"), &P(alice));
    EXPECT_EQ(Player::FindOnline("Bob"), &P(bob));
    EXPECT_GE(P(alice).health(), 0);

    // Every command that takes arguments, with arguments it must refuse: the player's gold,
    // items and place stay as they were.
    Player& a = P(alice);
    a.SetState(Entity::kIdle);
    a.setGold(1000);
    a.setCoins(50);
    a.InventoryClear();
    for (int i = 0; i < 30; ++i) a.InventoryAdd(ItemSlot());
    a.InventorySet(0, SampleItem("체력 물약", 5));
    a.InventorySet(1, SampleItem("전사의 장검"));
    a.InventorySet(2, SampleItem("순간이동 주문서", 3));
    a.EquipmentClear();
    for (int i = 0; i < 11; ++i) a.EquipmentAdd(ItemSlot());
    a.EquipmentSet(0, SampleItem("전사의 장검"));
    a.Owner().SetPosition({3, 4, 0});
    Frame();
    const Holdings before = Holdings::Of(a);
    ForEachRemote([&](const auto& remote) {
        using R = std::decay_t<decltype(remote)>;
        using Args = typename R::Travelling;
        if (remote.kind != RemoteKind::Command || std::tuple_size_v<Args> == 0) return;
        for (int kind : {0, 1}) {
            std::apply([&](auto... none) { SendAs(alice, alice, remote, decltype(none)(Refused<decltype(none)>(kind))...); },
                       Args{});
            Frame();
            const Holdings now = Holdings::Of(a);
            const std::string what = std::string(remote.name) + " with refused arguments of kind " + std::to_string(kind);
            EXPECT_EQ(now.gold, before.gold) << what;
            EXPECT_EQ(now.coins, before.coins) << what;
            EXPECT_TRUE(now.inventory == before.inventory) << what << ": the inventory changed";
            EXPECT_TRUE(now.equipment == before.equipment) << what << ": the equipment changed";
            EXPECT_TRUE(now.position == before.position)
                << what << ": at " << now.position.x << ", " << now.position.y << ", " << now.position.z;
        }
    });
}

TEST_F(PlayerWireTest, OnAHostTheHostsOwnCommandRunsAtOnceAndNothingIsSent) {
    const std::size_t alice = AddPlayer("Alice");
    int commandsSeen = 0;
    server.Handlers().Register(engine::net::RemoteMessage::Command,
                               [&](engine::net::NetworkConnection&, std::span<const std::uint8_t>) { ++commandsSeen; });
    engine::net::NetworkSides::Current() = {&server, &objects, &C(alice).client, C(alice).copies.get()};
    EXPECT_TRUE(kCmdRespawn.Send(P(alice)));
    ServerSide();
    EXPECT_EQ(P(alice).cmdEvents, (std::set<std::string>{"Respawn"})) << "run in the sender's call";
    SendRaw(alice, {}, 0);  // a fence: whatever was sent before it has arrived
    EXPECT_EQ(commandsSeen, 1) << "only the fence's own empty command";
    engine::net::ListenForRemotes(&server, &objects, nullptr, nullptr);
}

TEST_F(PlayerWireTest, AFreshPlayerIsOnlineAndItsFirstStateReachesEveryClient) {
    const std::size_t alice = AddPlayer("Alice");
    const std::size_t bob = AddPlayer("Bob");
    EXPECT_EQ(Player::FindOnline("Alice"), &P(alice));
    EXPECT_EQ(Player::FindOnline("Bob"), &P(bob));
    ASSERT_NE(CopyOf(alice, alice), nullptr);
    ASSERT_NE(CopyOf(bob, alice), nullptr);
    EXPECT_EQ(CopyOf(alice, alice)->tradeOfferItems(), std::vector<std::int32_t>(6, -1));
    EXPECT_TRUE(CopyOf(bob, alice)->tradeOfferItems().empty()) << "the offer is the owner's and its partner's";
    for (std::size_t c : {alice, bob}) {
        const Player* copy = CopyOf(c, alice);
        EXPECT_EQ(copy->tradeStatus(), TradeStatus::Free);
        EXPECT_EQ(copy->tradeOfferGold(), 0);
        EXPECT_EQ(copy->nextRiskyActionTime(), 0);
        EXPECT_EQ(copy->nextTarget(), nullptr);
        EXPECT_EQ(copy->guildInviteFrom(), "");
        EXPECT_EQ(copy->partyInviteFrom(), "");
        EXPECT_EQ(copy->className(), "Warrior");
    }
}

TEST_F(PlayerWireTest, EquipmentChangesReachTheClientsAsListChanges) {
    const std::size_t alice = AddPlayer("Alice", "Warrior", [](Player& p) {
        for (int i = 0; i < 11; ++i) p.EquipmentAdd(ItemSlot());
    });
    const ItemSlot sword = SampleItem("전사의 장검");
    P(alice).EquipmentSet(0, sword);
    P(alice).QuestsAdd(Quest{});
    P(alice).TradeOfferItemsSet(2, 4);
    Settle();
    const Player* copy = CopyOf(alice, alice);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->equipment().size(), 11u);
    EXPECT_EQ(copy->equipment()[0], sword);
    EXPECT_EQ(copy->quests().size(), 1u);
    EXPECT_EQ(copy->tradeOfferItems(), (std::vector<std::int32_t>{-1, -1, 4, -1, -1, -1}));

    P(alice).QuestsRemoveAt(0);
    P(alice).TradeOfferItemsClear();
    Settle();
    EXPECT_TRUE(copy->quests().empty());
    EXPECT_TRUE(copy->tradeOfferItems().empty());
    EXPECT_FALSE(Logged("bytes left after the element"));
    EXPECT_FALSE(Logged("dropped"));
}

TEST_F(PlayerWireTest, WhatOnlyTheOwnerReadsReachesTheOwnerAloneTheRestEveryObserver) {
    ItemSlot sword = SampleItem("전사의 장검");
    sword.item.opt_health = 40;  // the other clients' health bars must count it
    Skill skill;
    skill.hash = 77;
    Quest quest;
    quest.hash = 5;
    const std::size_t alice = AddPlayer("Alice", "Warrior", [&](Player& p) {
        p.InventoryAdd(sword);
        p.InventoryAdd(ItemSlot());
        p.QuestsAdd(quest);
        p.EquipmentAdd(sword);
        p.EquipmentAdd(ItemSlot());
        p.SkillsAdd(skill);
        p.setGold(1234);
        p.setTrash(SampleItem("체력 물약", 2));
        p.setExperienceField(300);
        p.setSkillExperience(40);
        p.setCoins(7);
    });
    const std::size_t bob = AddPlayer("Bob");  // Alice arrives in Bob's first states
    Settle();
    const Player* own = CopyOf(alice, alice);
    const Player* seen = CopyOf(bob, alice);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(seen, nullptr);
    // Each field only the owner reads: the owner's copy holds the server's value, another
    // client's copy holds the empty one.
    struct OwnerOnly {
        const char* field;
        std::function<bool(const Player&)> equal;  // the copy's value is the server's
        std::function<bool(const Player&)> empty;
    };
    const Player& server = P(alice);
    const OwnerOnly fields[] = {
        {"inventory", [&](const Player& c) { return c.inventory() == server.inventory(); },
         [](const Player& c) { return c.inventory().empty(); }},
        {"quests", [&](const Player& c) { return c.quests() == server.quests(); },
         [](const Player& c) { return c.quests().empty(); }},
        {"equipment", [&](const Player& c) { return c.equipment() == server.equipment(); },
         [](const Player& c) { return c.equipment().empty(); }},
        {"gold", [&](const Player& c) { return c.gold() == server.gold(); },
         [](const Player& c) { return c.gold() == 0; }},
        {"trash", [&](const Player& c) { return c.trash() == server.trash(); },
         [](const Player& c) { return c.trash().IsEmpty(); }},
        {"experience", [&](const Player& c) { return c.experienceField() == server.experienceField(); },
         [](const Player& c) { return c.experienceField() == 0; }},
        {"skill experience", [&](const Player& c) { return c.skillExperience() == server.skillExperience(); },
         [](const Player& c) { return c.skillExperience() == 0; }},
        {"coins", [&](const Player& c) { return c.coins() == server.coins(); },
         [](const Player& c) { return c.coins() == 0; }},
        {"trade offer", [&](const Player& c) { return c.tradeOfferItems() == server.tradeOfferItems(); },
         [](const Player& c) { return c.tradeOfferItems().empty(); }},
    };
    auto expectLists = [&](const char* when) {
        for (const OwnerOnly& f : fields) {
            EXPECT_TRUE(f.equal(*own)) << when << ": the owner's " << f.field;
            EXPECT_TRUE(f.empty(*seen)) << when << ": another client's " << f.field;
        }
        for (const Player* copy : {own, seen}) {
            EXPECT_EQ(copy->skills(), P(alice).skills()) << when;
            EXPECT_EQ(copy->equipmentView(), P(alice).equipmentView()) << when;
        }
        // What the view says is what the server computes from the whole equipment.
        const std::int32_t healthMax = P(alice).healthMax(), manaMax = P(alice).manaMax();
        std::vector<std::int32_t> worn;
        for (const ItemSlot& slot : P(alice).equipment()) worn.push_back(slot.IsEmpty() ? 0 : slot.item.hash);
        EXPECT_EQ(P(alice).equipmentView().items, worn) << when;
        EXPECT_EQ(P(alice).equipmentView().healthMax, healthMax) << when;
        ClientSide(C(bob));  // another client's copy shows the server's maxima
        EXPECT_EQ(seen->healthMax(), healthMax) << when;
        EXPECT_EQ(seen->manaMax(), manaMax) << when;
        ServerSide();
    };
    expectLists("first states");
    ASSERT_EQ(own->inventory().size(), 2u);
    ASSERT_EQ(own->quests().size(), 1u);

    P(alice).InventorySet(1, SampleItem("체력 물약", 3));
    P(alice).InventoryAdd(sword);
    quest.killed = 2;
    P(alice).QuestsSet(0, quest);
    P(alice).QuestsAdd(Quest{});
    P(alice).EquipmentSet(0, ItemSlot());
    P(alice).EquipmentSet(1, sword);
    skill.level = 2;
    P(alice).SkillsSet(0, skill);
    Frame();  // the view travels in the next state update
    Settle();
    expectLists("list changes");
    EXPECT_EQ(own->quests()[0].killed, 2);
    EXPECT_EQ(seen->equipmentView().items, (std::vector<std::int32_t>{0, sword.item.hash}));

    // Only owner-only fields change: the owner's update carries them, the others' leaves
    // them out.
    P(alice).setGold(99);
    P(alice).setTrash(SampleItem("체력 물약", 1));
    P(alice).setExperienceField(301);
    P(alice).setSkillExperience(41);
    P(alice).setCoins(8);
    P(alice).TradeOfferItemsSet(1, 0);
    Frame();
    Settle();
    expectLists("owner-only fields alone");
    EXPECT_EQ(own->gold(), 99);
    EXPECT_EQ(own->trash().amount, 1);
    EXPECT_EQ(own->experienceField(), 301);
    EXPECT_EQ(own->coins(), 8);
    EXPECT_EQ(own->tradeOfferItems()[1], 0);
    EXPECT_FALSE(Logged("dropped"));

    // A client that arrives now reads the others' first states without the fields that are
    // the owner's alone, to the last byte (a first state that did not read exactly would
    // leave it without the copy).
    const std::size_t carol = AddPlayer("Carol");
    Settle();
    ASSERT_NE(CopyOf(carol, alice), nullptr);
    for (const OwnerOnly& f : fields) EXPECT_TRUE(f.empty(*CopyOf(carol, alice))) << "a late client's " << f.field;
    EXPECT_EQ(CopyOf(carol, alice)->equipmentView(), P(alice).equipmentView());
    EXPECT_FALSE(Logged("did not read exactly"));
}

}  // namespace
}  // namespace zarvo::test
