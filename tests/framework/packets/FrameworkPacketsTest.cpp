// Every framework packet written and read back, truncated bodies refused, and byte
// fixtures of representative packets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/packets/AccountInfoPacket.hpp"
#include "framework/packets/ChatMessagePacket.hpp"
#include "framework/packets/ClientsSpawnRequestPacket.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/IntPairPacket.hpp"
#include "framework/packets/KillSpawnedProcessPacket.hpp"
#include "framework/packets/LobbyChatPacket.hpp"
#include "framework/packets/LobbyDataPacket.hpp"
#include "framework/packets/LobbyJoinTeamPacket.hpp"
#include "framework/packets/LobbyMemberData.hpp"
#include "framework/packets/LobbyMemberPropChangePacket.hpp"
#include "framework/packets/LobbyPropertiesSetPacket.hpp"
#include "framework/packets/LobbyPropertyData.hpp"
#include "framework/packets/LobbyTeamData.hpp"
#include "framework/packets/PeerAccountInfoPacket.hpp"
#include "framework/packets/PlayerLeftRoomPacket.hpp"
#include "framework/packets/RegisterSpawnedProcessPacket.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomAccessProvideCheckPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/packets/RoomAccessValidatePacket.hpp"
#include "framework/packets/RoomOptions.hpp"
#include "framework/packets/SaveRoomOptionsPacket.hpp"
#include "framework/wire/SerializationError.hpp"
#include "framework/packets/SpawnFinalizationPacket.hpp"
#include "framework/packets/SpawnRequestPacket.hpp"
#include "framework/packets/SpawnStatusUpdatePacket.hpp"
#include "framework/packets/SpawnedProcessStartedPacket.hpp"
#include "framework/packets/SpawnerOptions.hpp"
#include "framework/packets/StringPairPacket.hpp"
#include "framework/packets/UsernameAndPeerIdPacket.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::ToHex;

const StringDictionary Props{{"kel.mapName", "마을"}, {"kel.roomId", "3"}};

// A packet of each kind with every field away from its default.
template <typename P>
P Sample();

template <>
AccountInfoPacket Sample() {
    AccountInfoPacket p;
    p.Username = "용사";
    p.IsAdmin = true;
    p.IsGuest = true;
    p.Properties = Props;
    return p;
}
template <>
ChatMessagePacket Sample() {
    ChatMessagePacket p;
    p.Type = ChatMessagePacket::PrivateMessage;
    p.Receiver = "bob";
    p.Sender = "alice";
    p.Message = "안녕하세요";
    return p;
}
template <>
ClientsSpawnRequestPacket Sample() {
    ClientsSpawnRequestPacket p;
    p.Region = "EU";
    p.Options = Props;
    return p;
}
template <>
GameInfoPacket Sample() {
    GameInfoPacket p;
    p.Address = "10.0.0.1:1500";
    p.Id = 12;
    p.Type = GameInfoType::Lobby;
    p.Name = "field";
    p.IsPasswordProtected = true;
    p.MaxPlayers = 8;
    p.OnlinePlayers = 3;
    p.Properties = Props;
    return p;
}
template <>
IntPairPacket Sample() {
    IntPairPacket p;
    p.A = -7;
    p.B = 1 << 30;
    return p;
}
template <>
KillSpawnedProcessPacket Sample() {
    KillSpawnedProcessPacket p;
    p.SpawnerId = 2;
    p.SpawnId = 9;
    return p;
}
template <>
PeerAccountInfoPacket Sample() {
    PeerAccountInfoPacket p;
    p.PeerId = 4;
    p.Username = "bob";
    p.Properties = Props;
    return p;
}
template <>
PlayerLeftRoomPacket Sample() {
    PlayerLeftRoomPacket p;
    p.PeerId = 4;
    p.RoomId = 5;
    return p;
}
template <>
RegisterSpawnedProcessPacket Sample() {
    RegisterSpawnedProcessPacket p;
    p.SpawnId = 6;
    p.SpawnCode = "c0de";
    return p;
}
template <>
RoomAccessPacket Sample() {
    RoomAccessPacket p;
    p.Token = "tok";
    p.RoomIp = "127.0.0.1";
    p.RoomPort = 1500;
    p.RoomId = 3;
    p.SceneName = "Village";
    p.Properties = Props;
    return p;
}
template <>
RoomAccessProvideCheckPacket Sample() {
    RoomAccessProvideCheckPacket p;
    p.PeerId = 1;
    p.RoomId = 2;
    p.Username = "bob";
    return p;
}
template <>
RoomAccessRequestPacket Sample() {
    RoomAccessRequestPacket p;
    p.RoomId = 2;
    p.Password = "pw";
    p.Properties = Props;
    return p;
}
template <>
RoomAccessValidatePacket Sample() {
    RoomAccessValidatePacket p;
    p.Token = "tok";
    p.RoomId = 2;
    return p;
}
template <>
RoomOptions Sample() {
    RoomOptions p;
    p.Name = "마을";
    p.RoomIp = "1.2.3.4";
    p.RoomPort = 1501;
    p.IsPublic = true;
    p.MaxPlayers = 5;
    p.Password = "pw";
    p.AccessTimeoutPeriod = 2.5f;
    p.AllowUsersRequestAccess = false;
    p.Properties = Props;
    return p;
}
template <>
SaveRoomOptionsPacket Sample() {
    SaveRoomOptionsPacket p;
    p.RoomId = 8;
    p.Options = Sample<RoomOptions>();
    return p;
}
template <>
SpawnFinalizationPacket Sample() {
    SpawnFinalizationPacket p;
    p.SpawnId = 3;
    p.FinalizationData = Props;
    return p;
}
template <>
SpawnRequestPacket Sample() {
    SpawnRequestPacket p;
    p.SpawnerId = 1;
    p.SpawnId = 2;
    p.SpawnCode = "code";
    p.CustomArgs = "-x";
    p.OverrideExePath = "/bin/zarvo";
    p.Properties = Props;
    return p;
}
template <>
SpawnStatusUpdatePacket Sample() {
    SpawnStatusUpdatePacket p;
    p.SpawnId = 1;
    p.Status = SpawnStatus::Finalized;
    return p;
}
template <>
SpawnedProcessStartedPacket Sample() {
    SpawnedProcessStartedPacket p;
    p.SpawnId = 1;
    p.ProcessId = 4242;
    p.CmdArgs = "-kelLoadScene Field";
    return p;
}
template <>
SpawnerOptions Sample() {
    SpawnerOptions p;
    p.MachineIp = "192.168.0.2";
    p.MaxProcesses = 5;
    p.Properties = Props;
    p.Region = "Korea";
    return p;
}
template <>
StringPairPacket Sample() {
    StringPairPacket p;
    p.A = "key";
    p.B = "값";
    return p;
}
template <>
UsernameAndPeerIdPacket Sample() {
    UsernameAndPeerIdPacket p;
    p.Username = "bob";
    p.PeerId = 11;
    return p;
}
template <>
LobbyChatPacket Sample() {
    LobbyChatPacket p;
    p.Sender = "bob";
    p.Message = "ready?";
    p.IsError = true;
    return p;
}
template <>
LobbyJoinTeamPacket Sample() {
    LobbyJoinTeamPacket p;
    p.LobbyId = 3;
    p.TeamName = "red";
    return p;
}
template <>
LobbyMemberData Sample() {
    LobbyMemberData p;
    p.Properties = Props;
    p.IsReady = true;
    p.Username = "bob";
    p.Team = "red";
    return p;
}
template <>
LobbyMemberPropChangePacket Sample() {
    LobbyMemberPropChangePacket p;
    p.LobbyId = 3;
    p.Username = "bob";
    p.Property = "class";
    p.Value = "mage";
    return p;
}
template <>
LobbyPropertiesSetPacket Sample() {
    LobbyPropertiesSetPacket p;
    p.LobbyId = 3;
    p.Properties = Props;
    return p;
}
template <>
LobbyPropertyData Sample() {
    LobbyPropertyData p;
    p.Type = 1;
    p.Label = "Map";
    p.PropertyKey = "kel.mapName";
    p.Options = {"Village", "Field"};
    return p;
}
template <>
LobbyTeamData Sample() {
    LobbyTeamData p;
    p.Name = "red";
    p.MinPlayers = 1;
    p.MaxPlayers = 4;
    p.Properties = Props;
    return p;
}
template <>
LobbyDataPacket Sample() {
    LobbyDataPacket p;
    p.LobbyState = LobbyState::GameInProgress;
    p.LobbyType = "deathmatch";
    p.StatusText = "starting";
    p.GameMaster = "bob";
    p.CurrentUserUsername = "alice";
    p.LobbyId = 3;
    p.LobbyName = "방";
    p.LobbyProperties = Props;
    p.MaxPlayers = 4;
    p.AdditionalData = {1, 2, 3};
    // Records read back hold present dictionaries, so the samples hold them too.
    auto alice = std::make_shared<LobbyMemberData>();
    alice->Properties.emplace();
    auto blue = std::make_shared<LobbyTeamData>();
    blue->Properties.emplace();
    p.Players = {{"bob", std::make_shared<LobbyMemberData>(Sample<LobbyMemberData>())}, {"alice", alice}};
    p.Teams = {{"red", std::make_shared<LobbyTeamData>(Sample<LobbyTeamData>())}, {"blue", blue}};
    p.Controls = {Sample<LobbyPropertyData>(), LobbyPropertyData{}};
    p.EnableManualStart = true;
    p.EnableReadySystem = false;
    p.EnableTeamSwitching = true;
    return p;
}

template <typename P>
class FrameworkPacketTest : public ::testing::Test {};

using AllPackets = ::testing::Types<
    AccountInfoPacket, ChatMessagePacket, ClientsSpawnRequestPacket, GameInfoPacket, IntPairPacket,
    KillSpawnedProcessPacket, PeerAccountInfoPacket, PlayerLeftRoomPacket, RegisterSpawnedProcessPacket,
    RoomAccessPacket, RoomAccessProvideCheckPacket, RoomAccessRequestPacket, RoomAccessValidatePacket, RoomOptions,
    SaveRoomOptionsPacket, SpawnFinalizationPacket, SpawnRequestPacket, SpawnStatusUpdatePacket,
    SpawnedProcessStartedPacket, SpawnerOptions, StringPairPacket, UsernameAndPeerIdPacket, LobbyChatPacket,
    LobbyJoinTeamPacket, LobbyMemberData, LobbyMemberPropChangePacket, LobbyPropertiesSetPacket, LobbyPropertyData,
    LobbyTeamData, LobbyDataPacket>;
TYPED_TEST_SUITE(FrameworkPacketTest, AllPackets);

TYPED_TEST(FrameworkPacketTest, WrittenAndReadBackGivesTheSameBytes) {
    const TypeParam sample = Sample<TypeParam>();
    const auto bytes = sample.ToBytes();
    EXPECT_NE(bytes, TypeParam{}.ToBytes()) << "the sample should differ from the defaults";

    TypeParam back;
    EndianBinaryReader reader(bytes);
    back.FromBinaryReader(reader);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(ToHex(back.ToBytes()), ToHex(bytes));
}

TYPED_TEST(FrameworkPacketTest, EveryTruncatedBodyIsRefused) {
    const auto bytes = Sample<TypeParam>().ToBytes();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TypeParam packet;
        EXPECT_THROW(SerializablePacket::FromBytes(std::span(bytes).first(length), packet), SerializationError)
            << "prefix of " << length << " of " << bytes.size() << " bytes";
    }
}

TEST(FrameworkPacketsTest, NewRoomOptionsBytesAndReadBack) {
    const RoomOptions fresh;
    const auto bytes = fresh.ToBytes();
    EXPECT_EQ(ToHex(bytes),
              "00 07 55 6E 6E 61 6D 65 64 00 00 FF FF FF FF 00 00 00 00 00 00 00 41 20 00 00 01 00 00 00 00");
    RoomOptions back;
    back.Name = "x";
    SerializablePacket::FromBytes(bytes, back);
    EXPECT_EQ(back.Name, "Unnamed");
    EXPECT_EQ(back.RoomIp, "");
    EXPECT_EQ(back.RoomPort, -1);
    EXPECT_FALSE(back.IsPublic);
    EXPECT_EQ(back.MaxPlayers, 0);
    EXPECT_EQ(back.Password, "");
    EXPECT_EQ(back.AccessTimeoutPeriod, 10.0f);
    EXPECT_TRUE(back.AllowUsersRequestAccess);
    ASSERT_TRUE(back.Properties.has_value());  // an absent dictionary reads back empty
    EXPECT_TRUE(back.Properties->empty());
}

TEST(FrameworkPacketsTest, DefaultSpawnerOptionsPutTheEmptyDictionaryBeforeTheRegion) {
    EXPECT_EQ(ToHex(SpawnerOptions{}.ToBytes()),
              "00 0F 78 78 78 2E 78 78 78 2E 78 78 78 2E 78 78 78 00 00 00 00 00 00 00 00 "
              "00 0D 49 6E 74 65 72 6E 61 74 69 6F 6E 61 6C");
}

TEST(FrameworkPacketsTest, FieldWidthsOfTypesAndStatuses) {
    ChatMessagePacket chat;
    chat.Type = ChatMessagePacket::ChannelMessage;
    chat.Sender = "a";
    chat.Message = "상";
    EXPECT_EQ(ToHex(chat.ToBytes()), "02 00 00 00 01 61 00 03 EC 83 81");

    SpawnStatusUpdatePacket status;
    status.SpawnId = 1;
    status.Status = SpawnStatus::Killed;
    EXPECT_EQ(ToHex(status.ToBytes()), "00 00 00 01 FF FF FF FD");

    GameInfoPacket game;
    game.Type = GameInfoType::Room;
    EXPECT_EQ(ToHex(game.ToBytes()), "00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

TEST(FrameworkPacketsTest, LobbyDataCarriesAdditionalDataAfterMaxPlayers) {
    LobbyDataPacket lobby;
    lobby.LobbyState = LobbyState::GameInProgress;
    lobby.LobbyType = "t";
    lobby.GameMaster = "g";
    lobby.LobbyId = 7;
    lobby.LobbyName = "n";
    lobby.MaxPlayers = 4;
    lobby.AdditionalData = {0xAA};
    auto member = std::make_shared<LobbyMemberData>();
    member->IsReady = true;
    member->Username = "u";
    lobby.Players = {{"u", member}};
    LobbyPropertyData control;
    control.Type = 1;
    control.PropertyKey = "k";
    lobby.Controls = {control};
    lobby.EnableManualStart = true;
    lobby.EnableTeamSwitching = true;
    EXPECT_EQ(ToHex(lobby.ToBytes()),
              "00 00 00 02 00 01 74 00 00 00 01 67 00 00 00 00 00 07 00 01 6E 00 00 00 00 00 00 00 04 "
              "00 00 00 01 AA "                                             // AdditionalData
              "00 00 00 01 00 01 75 00 00 00 00 01 00 01 75 00 00 "        // Players
              "00 00 00 00 "                                                // Teams
              "00 00 00 01 01 00 00 00 01 6B 00 00 00 00 "                  // Controls
              "01 00 01");
}

TEST(FrameworkPacketsTest, LobbyDataReadingKeepsTheLobbyOrderAndUsesTheFactories) {
    struct TaggedMember : LobbyMemberData {};
    struct CustomLobby : LobbyDataPacket {
        std::shared_ptr<LobbyMemberData> CreateLobbyMemberData() const override {
            return std::make_shared<TaggedMember>();
        }
    };
    LobbyDataPacket sent = Sample<LobbyDataPacket>();
    sent.Teams = {{"zulu", std::make_shared<LobbyTeamData>()}, {"alpha", std::make_shared<LobbyTeamData>()}};
    sent.AdditionalData.clear();  // length 0: absent

    CustomLobby back;
    back.AdditionalData = {9};
    back.Players = {{"stale", std::make_shared<LobbyMemberData>()}};
    SerializablePacket::FromBytes(sent.ToBytes(), back);
    ASSERT_EQ(back.Teams.size(), 2u);
    EXPECT_EQ(back.Teams[0].first, "zulu");
    EXPECT_EQ(back.Teams[1].first, "alpha");
    ASSERT_EQ(back.Players.size(), 2u);
    EXPECT_EQ(back.Players[0].first, "bob");
    EXPECT_NE(dynamic_cast<TaggedMember*>(back.Players[0].second.get()), nullptr);
    EXPECT_EQ(back.Players[0].second->Team, "red");
    EXPECT_TRUE(back.AdditionalData.empty());

    LobbyDataPacket broken;
    broken.Players = {{"ghost", nullptr}};
    EXPECT_THROW(broken.ToBytes(), SerializationError);
}

TEST(FrameworkPacketsTest, LobbyPropertyOptionsCountZeroOrLessReadsAsAnEmptyList) {
    for (const char* count : {"00 00 00 00", "FF FF FF FF"}) {
        LobbyPropertyData p;
        p.Options = {"old"};
        SerializablePacket::FromBytes(Hex(std::string("01 00 00 00 00 ") + count), p);
        EXPECT_TRUE(p.Options.empty()) << count;
    }
    LobbyPropertyData huge;
    EXPECT_THROW(SerializablePacket::FromBytes(Hex("01 00 00 00 00 7F FF FF FF 00 00"), huge), SerializationError);
}

TEST(FrameworkPacketsTest, LogTexts) {
    EXPECT_EQ(Sample<PeerAccountInfoPacket>().ToString(),
              "[Peer account info: Peer ID: 4, Username: bob, Properties: [kel.mapName : 마을; kel.roomId : 3]]");
    EXPECT_EQ(Sample<UsernameAndPeerIdPacket>().ToString(), "[Username: bob, Peer ID: 11]");
    EXPECT_EQ(Sample<GameInfoPacket>().ToString(),
              "[GameInfo: id: 12, address: 10.0.0.1:1500, players: 3/8, type: Lobby]");
    EXPECT_EQ(SpawnerOptions{}.ToString(),
              "PublicIp: xxx.xxx.xxx.xxx, MaxProcesses: 0, Region: International, Properties: [none]");
    // The access token admits its holder to the room: log lines never show it.
    const std::string access = Sample<RoomAccessPacket>().ToString();
    EXPECT_EQ(access,
              "[RoomAccessPacket| PublicAddress: 127.0.0.1:1500, RoomId: 3, Token: ***, Properties: "
              "[kel.mapName : 마을; kel.roomId : 3]]");
}

}  // namespace
}  // namespace zarvo
