// Every listed framework packet written, measured and read back against its byte
// fixture, truncated bodies refused, and the wire details of particular packets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/packets/FrameworkPackets.hpp"
#include "framework/wire/SerializationError.hpp"
#include "tests/framework/ByteFixtures.hpp"

namespace zarvo {
namespace {

using test::Hex;
using test::ToHex;

// The Korean value keeps character counts and byte counts apart: "마을" is two characters but six
// UTF-8 bytes, so its length prefix in PropsBlob is 00 06. The dictionary's own length of 40
// covers the count and the pairs, 4 + 13 + 8 + 12 + 3, but not the four length bytes themselves.
const StringDictionary Props{{"kel.mapName", "마을"}, {"kel.roomId", "3"}};
// Props as a dictionary field: byte length 40, count 2, then the pairs.
const std::string PropsBlob =
    "00 00 00 28 00 00 00 02 00 0B 6B 65 6C 2E 6D 61 70 4E 61 6D 65 00 06 EB A7 88 EC 9D 84 "
    "00 0A 6B 65 6C 2E 72 6F 6F 6D 49 64 00 01 33 ";

// The case of each listed packet: Make() gives a sample with every field away from its
// default, Bytes() the sample on the wire.
template <typename P>
struct Case;

// The typed tests and the samples that embed other records get their packets here. Case has no
// general definition, so a packet without a specialization fails to compile. A specialization must
// also stand above the first code that samples its packet, as the one for RoomOptions stands above
// SaveRoomOptionsPacket.
template <typename P>
P Sample() {
    return Case<P>::Make();
}

template <>
struct Case<AccountInfoPacket> {
    static AccountInfoPacket Make() {
        AccountInfoPacket p;
        p.Username = "용사";
        p.IsAdmin = true;
        p.IsGuest = true;
        p.Properties = Props;
        return p;
    }
    // A string carries a two-byte length counted in bytes, and each bool takes one byte. The text
    // ends in a space, as PropsBlob does, so that pieces can be joined without two hex pairs
    // running together.
    static std::string Bytes() { return "00 06 EC 9A A9 EC 82 AC 01 01 " + PropsBlob; }
};
template <>
struct Case<ChatMessagePacket> {
    static ChatMessagePacket Make() {
        ChatMessagePacket p;
        p.Type = ChatMessagePacket::PrivateMessage;
        p.Receiver = "bob";
        p.Sender = "alice";
        p.Message = "안녕하세요";
        return p;
    }
    // The type takes a single byte, and the receiver is written before the sender. The five Korean
    // characters of the message take three bytes each, hence the length 00 0F.
    static std::string Bytes() {
        return "01 00 03 62 6F 62 00 05 61 6C 69 63 65 00 0F EC 95 88 EB 85 95 ED 95 98 EC 84 B8 EC 9A 94 ";
    }
};
template <>
struct Case<ClientsSpawnRequestPacket> {
    static ClientsSpawnRequestPacket Make() {
        ClientsSpawnRequestPacket p;
        p.Region = "EU";
        p.Options = Props;
        return p;
    }
    static std::string Bytes() { return "00 02 45 55 " + PropsBlob; }
};
template <>
struct Case<GameInfoPacket> {
    static GameInfoPacket Make() {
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
    // The type is a four-byte integer here, Lobby being 2, unlike the one-byte type of
    // ChatMessagePacket. The maximum number of players goes before the number online, and 8 and 3
    // differ so that a swap would show.
    static std::string Bytes() {
        return "00 0D 31 30 2E 30 2E 30 2E 31 3A 31 35 30 30 00 00 00 0C 00 00 00 02 00 05 66 69 65 6C 64 01 "
               "00 00 00 08 00 00 00 03 " +
               PropsBlob;
    }
};
template <>
struct Case<IntPairPacket> {
    // A negative number and a large one pin down both sign and byte order: -7 is FF FF FF F9 in
    // two's complement, and 1 << 30 is 40 00 00 00 with the highest byte first.
    static IntPairPacket Make() {
        IntPairPacket p;
        p.A = -7;
        p.B = 1 << 30;
        return p;
    }
    static std::string Bytes() { return "FF FF FF F9 40 00 00 00 "; }
};
template <>
struct Case<KillSpawnedProcessPacket> {
    // The two ids differ because equal ones would hide a swapped field order. The other samples
    // with neighbouring ids follow the same rule.
    static KillSpawnedProcessPacket Make() {
        KillSpawnedProcessPacket p;
        p.SpawnerId = 2;
        p.SpawnId = 9;
        return p;
    }
    static std::string Bytes() { return "00 00 00 02 00 00 00 09 "; }
};
template <>
struct Case<PeerAccountInfoPacket> {
    static PeerAccountInfoPacket Make() {
        PeerAccountInfoPacket p;
        p.PeerId = 4;
        p.Username = "bob";
        p.Properties = Props;
        return p;
    }
    static std::string Bytes() { return "00 00 00 04 00 03 62 6F 62 " + PropsBlob; }
};
template <>
struct Case<PlayerLeftRoomPacket> {
    static PlayerLeftRoomPacket Make() {
        PlayerLeftRoomPacket p;
        p.PeerId = 4;
        p.RoomId = 5;
        return p;
    }
    static std::string Bytes() { return "00 00 00 04 00 00 00 05 "; }
};
template <>
struct Case<RegisterSpawnedProcessPacket> {
    static RegisterSpawnedProcessPacket Make() {
        RegisterSpawnedProcessPacket p;
        p.SpawnId = 6;
        p.SpawnCode = "c0de";
        return p;
    }
    static std::string Bytes() { return "00 00 00 06 00 04 63 30 64 65 "; }
};
template <>
struct Case<RoomAccessPacket> {
    static RoomAccessPacket Make() {
        RoomAccessPacket p;
        p.Token = "tok";
        p.RoomIp = "127.0.0.1";
        p.RoomPort = 1500;
        p.RoomId = 3;
        p.SceneName = "Village";
        p.Properties = Props;
        return p;
    }
    // Address and port are separate fields, the port as a four-byte integer: 1500 is 00 00 05 DC.
    // GameInfoPacket carries the two as one string instead.
    static std::string Bytes() {
        return "00 03 74 6F 6B 00 09 31 32 37 2E 30 2E 30 2E 31 00 00 05 DC 00 00 00 03 00 07 56 69 6C 6C 61 "
               "67 65 " +
               PropsBlob;
    }
};
template <>
struct Case<RoomAccessProvideCheckPacket> {
    // Properties stays empty here on purpose of the format: this packet writes them only when
    // there are any, so with properties in the sample the prefix ending just before them would be
    // a valid body, and EveryTruncatedBodyIsRefused would fail.
    // AccessCheckPropertiesFollowOnlyWhenThereAreAny covers the filled form.
    static RoomAccessProvideCheckPacket Make() {
        RoomAccessProvideCheckPacket p;
        p.PeerId = 1;
        p.RoomId = 2;
        p.Username = "bob";
        return p;
    }
    static std::string Bytes() { return "00 00 00 01 00 00 00 02 00 03 62 6F 62 "; }
};
template <>
struct Case<RoomAccessRequestPacket> {
    static RoomAccessRequestPacket Make() {
        RoomAccessRequestPacket p;
        p.RoomId = 2;
        p.Password = "pw";
        p.Properties = Props;
        return p;
    }
    static std::string Bytes() { return "00 00 00 02 00 02 70 77 " + PropsBlob; }
};
template <>
struct Case<RoomAccessValidatePacket> {
    static RoomAccessValidatePacket Make() {
        RoomAccessValidatePacket p;
        p.Token = "tok";
        p.RoomId = 2;
        return p;
    }
    static std::string Bytes() { return "00 03 74 6F 6B 00 00 00 02 "; }
};
template <>
struct Case<RoomOptions> {
    // AllowUsersRequestAccess is true by default, so false is the value that shows it was carried;
    // IsPublic is the reverse case. The timeout 2.5f has an exact binary form, 40 20 00 00, so
    // comparing it for equality after reading is sound.
    static RoomOptions Make() {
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
    static std::string Bytes() {
        return "00 06 EB A7 88 EC 9D 84 00 07 31 2E 32 2E 33 2E 34 00 00 05 DD 01 00 00 00 05 00 02 70 77 40 "
               "20 00 00 00 " +
               PropsBlob;
    }
};
template <>
struct Case<SaveRoomOptionsPacket> {
    static SaveRoomOptionsPacket Make() {
        SaveRoomOptionsPacket p;
        p.RoomId = 8;
        p.Options = Sample<RoomOptions>();
        return p;
    }
    // The options follow the room id directly, with no length or marker of their own. From the
    // fifth byte on, these are the bytes of Case<RoomOptions>, so a change to the layout of
    // RoomOptions has to be made in both fixtures.
    static std::string Bytes() {
        return "00 00 00 08 00 06 EB A7 88 EC 9D 84 00 07 31 2E 32 2E 33 2E 34 00 00 05 DD 01 00 00 00 05 00 "
               "02 70 77 40 20 00 00 00 " +
               PropsBlob;
    }
};
template <>
struct Case<SpawnFinalizationPacket> {
    static SpawnFinalizationPacket Make() {
        SpawnFinalizationPacket p;
        p.SpawnId = 3;
        p.FinalizationData = Props;
        return p;
    }
    static std::string Bytes() { return "00 00 00 03 " + PropsBlob; }
};
template <>
struct Case<SpawnRequestPacket> {
    static SpawnRequestPacket Make() {
        SpawnRequestPacket p;
        p.SpawnerId = 1;
        p.SpawnId = 2;
        p.SpawnCode = "code";
        p.CustomArgs = "-x";
        p.OverrideExePath = "/bin/zarvo";
        p.Properties = Props;
        return p;
    }
    static std::string Bytes() {
        return "00 00 00 01 00 00 00 02 00 04 63 6F 64 65 00 02 2D 78 00 0A 2F 62 69 6E 2F 7A 61 72 76 6F " + PropsBlob;
    }
};
template <>
struct Case<SpawnStatusUpdatePacket> {
    static SpawnStatusUpdatePacket Make() {
        SpawnStatusUpdatePacket p;
        p.SpawnId = 1;
        p.Status = SpawnStatus::Finalized;
        return p;
    }
    // The status is a four-byte integer, Finalized being 5. It is signed, as the negative Killed
    // in FieldWidthsOfTypesAndStatuses shows.
    static std::string Bytes() { return "00 00 00 01 00 00 00 05 "; }
};
template <>
struct Case<SpawnedProcessStartedPacket> {
    static SpawnedProcessStartedPacket Make() {
        SpawnedProcessStartedPacket p;
        p.SpawnId = 1;
        p.ProcessId = 4242;
        p.CmdArgs = "-kelLoadScene Field";
        return p;
    }
    // The process id 4242 is 00 00 10 92, and the arguments travel as one string of 19 bytes (00
    // 13) including the space, not as a list.
    static std::string Bytes() {
        return "00 00 00 01 00 00 10 92 00 13 2D 6B 65 6C 4C 6F 61 64 53 63 65 6E 65 20 46 69 65 6C 64 ";
    }
};
template <>
struct Case<SpawnerOptions> {
    static SpawnerOptions Make() {
        SpawnerOptions p;
        p.MachineIp = "192.168.0.2";
        p.MaxProcesses = 5;
        p.Properties = Props;
        p.Region = "Korea";
        return p;
    }
    // The region comes after the dictionary, so a reader has to consume exactly the 44 bytes of
    // PropsBlob, length field included, to find it.
    static std::string Bytes() {
        return "00 0B 31 39 32 2E 31 36 38 2E 30 2E 32 00 00 00 05 " + PropsBlob + "00 05 4B 6F 72 65 61 ";
    }
};
template <>
struct Case<StringPairPacket> {
    static StringPairPacket Make() {
        StringPairPacket p;
        p.A = "key";
        p.B = "값";
        return p;
    }
    static std::string Bytes() { return "00 03 6B 65 79 00 03 EA B0 92 "; }
};
template <>
struct Case<UsernameAndPeerIdPacket> {
    static UsernameAndPeerIdPacket Make() {
        UsernameAndPeerIdPacket p;
        p.Username = "bob";
        p.PeerId = 11;
        return p;
    }
    static std::string Bytes() { return "00 03 62 6F 62 00 00 00 0B "; }
};
template <>
struct Case<LobbyChatPacket> {
    static LobbyChatPacket Make() {
        LobbyChatPacket p;
        p.Sender = "bob";
        p.Message = "ready?";
        p.IsError = true;
        return p;
    }
    static std::string Bytes() { return "00 03 62 6F 62 00 06 72 65 61 64 79 3F 01 "; }
};
template <>
struct Case<LobbyJoinTeamPacket> {
    static LobbyJoinTeamPacket Make() {
        LobbyJoinTeamPacket p;
        p.LobbyId = 3;
        p.TeamName = "red";
        return p;
    }
    static std::string Bytes() { return "00 00 00 03 00 03 72 65 64 "; }
};
template <>
struct Case<LobbyMemberData> {
    static LobbyMemberData Make() {
        LobbyMemberData p;
        p.Properties = Props;
        p.IsReady = true;
        p.Username = "bob";
        p.Team = "red";
        return p;
    }
    // The dictionary opens the record, ahead of the ready flag and both names. Inside
    // LobbyDataPacket it therefore follows directly on the player's key.
    static std::string Bytes() { return PropsBlob + "01 00 03 62 6F 62 00 03 72 65 64 "; }
};
template <>
struct Case<LobbyMemberPropChangePacket> {
    static LobbyMemberPropChangePacket Make() {
        LobbyMemberPropChangePacket p;
        p.LobbyId = 3;
        p.Username = "bob";
        p.Property = "class";
        p.Value = "mage";
        return p;
    }
    static std::string Bytes() { return "00 00 00 03 00 03 62 6F 62 00 05 63 6C 61 73 73 00 04 6D 61 67 65 "; }
};
template <>
struct Case<LobbyPropertiesSetPacket> {
    static LobbyPropertiesSetPacket Make() {
        LobbyPropertiesSetPacket p;
        p.LobbyId = 3;
        p.Properties = Props;
        return p;
    }
    static std::string Bytes() { return "00 00 00 03 " + PropsBlob; }
};
template <>
struct Case<LobbyPropertyData> {
    static LobbyPropertyData Make() {
        LobbyPropertyData p;
        p.Type = 1;
        p.Label = "Map";
        p.PropertyKey = "kel.mapName";
        p.Options = {"Village", "Field"};
        return p;
    }
    // The options are a four-byte count and then the strings. Unlike a dictionary, the list has no
    // byte length in front, so the count alone tells a reader where it ends.
    static std::string Bytes() {
        return std::string(
            "01 00 03 4D 61 70 00 0B 6B 65 6C 2E 6D 61 70 4E 61 6D 65 00 00 00 02 00 07 56 69 6C 6C 61 67 "
            "65 00 05 46 69 65 6C 64 ");
    }
};
template <>
struct Case<LobbyTeamData> {
    static LobbyTeamData Make() {
        LobbyTeamData p;
        p.Name = "red";
        p.MinPlayers = 1;
        p.MaxPlayers = 4;
        p.Properties = Props;
        return p;
    }
    static std::string Bytes() { return "00 03 72 65 64 00 00 00 01 00 00 00 04 " + PropsBlob; }
};
template <>
struct Case<LobbyDataPacket> {
    static LobbyDataPacket Make() {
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
        // A new record has no dictionary, which is written as the length 00 00 00 00. An empty but
        // present one is written as length 4 and count 0. Without this call the record would read
        // back with an empty dictionary and the comparison with the sample would fail.
        alice->Properties.emplace();
        auto blue = std::make_shared<LobbyTeamData>();
        blue->Properties.emplace();
        // Each map holds one full record and one with default fields, so the fixture covers both
        // shapes. The key is written ahead of the record even where the record repeats it: "bob"
        // appears once as key and once as Username.
        p.Players = {{"bob", std::make_shared<LobbyMemberData>(Sample<LobbyMemberData>())}, {"alice", alice}};
        p.Teams = {{"red", std::make_shared<LobbyTeamData>(Sample<LobbyTeamData>())}, {"blue", blue}};
        // The default control is nine zero bytes: one for the type, two for each of the two empty
        // strings and four for the option count.
        p.Controls = {Sample<LobbyPropertyData>(), LobbyPropertyData{}};
        p.EnableManualStart = true;
        p.EnableReadySystem = false;
        p.EnableTeamSwitching = true;
        return p;
    }
    // The order is state, texts, id, name, lobby dictionary, maximum, additional data, players,
    // teams, controls and three flags. The additional data has a four-byte length and then raw
    // bytes; players, teams and controls each start with a four-byte count. The nested records
    // have no length of their own, so one misread field shifts everything after it.
    static std::string Bytes() {
        return "00 00 00 02 00 0A 64 65 61 74 68 6D 61 74 63 68 00 08 73 74 61 72 74 69 6E 67 00 03 62 6F 62 "
               "00 05 61 6C 69 63 65 00 00 00 03 00 03 EB B0 A9 " +
               PropsBlob + "00 00 00 04 00 00 00 03 01 02 03 00 00 00 02 00 03 62 6F 62 " + PropsBlob +
               "01 00 03 62 6F 62 00 03 72 65 64 00 05 61 6C 69 63 65 00 00 00 04 00 00 00 00 00 00 00 00 00 "
               "00 00 00 02 00 03 72 65 64 00 03 72 65 64 00 00 00 01 00 00 00 04 " +
               PropsBlob +
               "00 04 62 6C 75 65 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 00 00 00 00 02 01 00 03 "
               "4D 61 70 00 0B 6B 65 6C 2E 6D 61 70 4E 61 6D 65 00 00 00 02 00 07 56 69 6C 6C 61 67 65 00 05 "
               "46 69 65 6C 64 00 00 00 00 00 00 00 00 00 01 00 01 ";
    }
};

// GoogleTest takes its type parameters as ::testing::Types, while the packets are listed in a
// TypeList. The partial specialization below unpacks the one into the other; with no general
// definition, anything but a TypeList fails to compile.
template <typename List>
struct GTestTypes;
template <typename... Ts>
struct GTestTypes<TypeList<Ts...>> {
    using type = ::testing::Types<Ts...>;
};

template <typename P>
class FrameworkPacketTest : public ::testing::Test {};
// The suite runs over the packet list itself, so a packet added to FrameworkPackets gets both
// typed tests at once and needs a Case before this file compiles.
TYPED_TEST_SUITE(FrameworkPacketTest, GTestTypes<FrameworkPackets>::type);

TYPED_TEST(FrameworkPacketTest, SampleHasItsBytesMeasuresThemAndReadsBackEqual) {
    const TypeParam sample = Sample<TypeParam>();
    // A sample equal to the defaults would prove nothing below: a reader that set no field would
    // still leave a packet equal to it. The assertion stops the test before that can pass.
    ASSERT_FALSE(sample == TypeParam{}) << "the sample should differ from the defaults";
    const auto bytes = sample.ToBytes();
    // Passing the fixture through Hex and ToHex brings its spacing into the form of ToHex, so the
    // trailing spaces of the fixtures do not count, and a failure prints two comparable texts.
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(Case<TypeParam>::Bytes())));
    EXPECT_EQ(sample.WireSize(), bytes.size());
    // The defaults take other paths than the sample, such as absent dictionaries and empty lists,
    // so measuring and writing are checked against each other there too.
    EXPECT_EQ(TypeParam{}.WireSize(), TypeParam{}.ToBytes().size());

    TypeParam back;
    // The reader is made by hand instead of going through FromBytes so that its position can be
    // checked afterwards: AtEnd fails if the packet leaves bytes unread, which equality of the
    // fields alone might not reveal.
    EndianBinaryReader reader(bytes);
    back.FromBinaryReader(reader);
    EXPECT_TRUE(reader.AtEnd());
    // Reading creates new member and team records, so for LobbyDataPacket this holds only if
    // equality compares the records behind the shared pointers and not the pointers.
    EXPECT_TRUE(back == sample);
}

TYPED_TEST(FrameworkPacketTest, EveryTruncatedBodyIsRefused) {
    const auto bytes = Sample<TypeParam>().ToBytes();
    // Lengths run from the empty body to one byte short of the whole: for the eight bytes of
    // IntPairPacket, 0 to 7. The full length is left out because it is valid. The packet is new
    // each time, so no attempt starts from fields an earlier one has set.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        TypeParam packet;
        EXPECT_THROW(SerializablePacket::FromBytes(std::span(bytes).first(length), packet), SerializationError)
            << "prefix of " << length << " of " << bytes.size() << " bytes";
    }
}

TEST(FrameworkPacketsTest, NewRoomOptionsBytesAndReadBack) {
    // RoomOptions gets its own test because the defaults do not read back equal: the absent
    // dictionary comes back present. The fields are therefore checked one by one. In the bytes, FF
    // FF FF FF is the port -1 and 41 20 00 00 the timeout 10.0f.
    const RoomOptions fresh;
    const auto bytes = fresh.ToBytes();
    EXPECT_EQ(ToHex(bytes),
              "00 07 55 6E 6E 61 6D 65 64 00 00 FF FF FF FF 00 00 00 00 00 00 00 41 20 00 00 01 00 00 00 00");
    RoomOptions back;
    // Without another name beforehand, "Unnamed" could be the default of the new object and not
    // the value that was read.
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

TEST(FrameworkPacketsTest, AccessCheckPropertiesFollowOnlyWhenThereAreAny) {
    RoomAccessProvideCheckPacket check = Sample<RoomAccessProvideCheckPacket>();
    // The dictionary length 00 00 00 14 is 20: 4 for the count, 9 for "ZonePos" and 7 for "1,2,3",
    // each with its two-byte prefix. With no properties not even a zero length is written, unlike
    // the absent dictionaries of other packets.
    check.Properties = {{"ZonePos", "1,2,3"}};
    const auto bytes = check.ToBytes();
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(Case<RoomAccessProvideCheckPacket>::Bytes() +
                                      "00 00 00 14 00 00 00 01 00 07 5A 6F 6E 65 50 6F 73 00 05 31 2C 32 2C 33")));
    EXPECT_EQ(check.WireSize(), bytes.size());
    RoomAccessProvideCheckPacket back;
    SerializablePacket::FromBytes(bytes, back);
    EXPECT_TRUE(back == check);
    // A body without them (an older master's) reads as none, also into a used packet.
    SerializablePacket::FromBytes(Hex(Case<RoomAccessProvideCheckPacket>::Bytes()), back);
    // The packet still held ZonePos from the read before, so a reader that merely skipped the
    // missing tail would leave the old properties in place.
    EXPECT_TRUE(back.Properties.empty());
    EXPECT_EQ(back.Username, "bob");
}

TEST(FrameworkPacketsTest, DefaultSpawnerOptionsPutTheEmptyDictionaryBeforeTheRegion) {
    // The eight zero bytes after the address are MaxProcesses and the length of the absent
    // dictionary; the 13 bytes of "International" close the body.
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
    // Killed is -3, written as FF FF FF FD, so the field has to be read as a signed four-byte
    // integer.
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
    // One byte is enough to fix the position: length 00 00 00 01 and AA stand between the maximum
    // and the player count. The member below has no dictionary, so its record starts with a zero
    // length, not with the length 4 seen in the sample.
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
              "00 00 00 01 AA "                                      // AdditionalData
              "00 00 00 01 00 01 75 00 00 00 00 01 00 01 75 00 00 "  // Players
              "00 00 00 00 "                                         // Teams
              "00 00 00 01 01 00 00 00 01 6B 00 00 00 00 "           // Controls
              "01 00 01");
}

// Keys are collected in iteration order, so comparing the result checks order as well as content.
// It is a template because players and teams map to different record types.
template <typename Entries>
std::vector<std::string> KeysOf(const Entries& entries) {
    std::vector<std::string> keys;
    for (const auto& entry : entries) keys.push_back(entry.first);
    return keys;
}

TEST(FrameworkPacketsTest, LobbyDataReadingKeepsTheLobbyOrderAndUsesTheFactories) {
    struct TaggedMember : LobbyMemberData {};
    struct CustomLobby : LobbyDataPacket {
        // The reader asks this virtual method for each new member record, which lets a derived
        // lobby supply its own type. TaggedMember adds no data; it exists so that the dynamic_cast
        // below can tell where the record came from.
        std::shared_ptr<LobbyMemberData> CreateLobbyMemberData() const override {
            return std::make_shared<TaggedMember>();
        }
    };
    LobbyDataPacket sent = Sample<LobbyDataPacket>();
    // "zulu" before "alpha" is not alphabetical, so a container that sorts its keys would fail the
    // order check. The sample's "bob" before "alice" does the same for players.
    sent.Teams = {{"zulu", std::make_shared<LobbyTeamData>()}, {"alpha", std::make_shared<LobbyTeamData>()}};
    sent.AdditionalData.clear();  // length 0: absent

    CustomLobby back;
    // The target starts with old data so that the read has to replace it: a zero length must empty
    // AdditionalData, and "stale" must not remain among the players.
    back.AdditionalData = {9};
    back.Players = {{"stale", std::make_shared<LobbyMemberData>()}};
    SerializablePacket::FromBytes(sent.ToBytes(), back);
    EXPECT_EQ(KeysOf(back.Teams), (std::vector<std::string>{"zulu", "alpha"}));
    EXPECT_EQ(KeysOf(back.Players), (std::vector<std::string>{"bob", "alice"}));
    EXPECT_NE(dynamic_cast<TaggedMember*>(back.Players.at("bob").get()), nullptr);
    EXPECT_EQ(back.Players.at("bob")->Team, "red");
    EXPECT_TRUE(back.AdditionalData.empty());

    LobbyDataPacket broken;
    // A null record has no bytes to write, so writing refuses it with an exception instead of
    // sending a key without its record.
    broken.Players = {{"ghost", nullptr}};
    EXPECT_THROW(broken.ToBytes(), SerializationError);
}

TEST(FrameworkPacketsTest, LobbyPropertyOptionsCountZeroOrLessReadsAsAnEmptyList) {
    // FF FF FF FF is -1 as a signed count. Both counts end the list at once, and the earlier
    // option "old" must be gone afterwards.
    for (const char* count : {"00 00 00 00", "FF FF FF FF"}) {
        LobbyPropertyData p;
        p.Options = {"old"};
        SerializablePacket::FromBytes(Hex(std::string("01 00 00 00 00 ") + count), p);
        EXPECT_TRUE(p.Options.empty()) << count;
    }
    LobbyPropertyData huge;
    // The count claims 2147483647 strings but only two bytes follow, enough for a single empty
    // one. This has to end in SerializationError, not in an attempt to hold that many.
    EXPECT_THROW(SerializablePacket::FromBytes(Hex("01 00 00 00 00 7F FF FF FF 00 00"), huge), SerializationError);
}

TEST(FrameworkPacketsTest, DictionariesTravelInInsertionOrder) {
    PeerAccountInfoPacket info;
    info.PeerId = 1;
    info.Username = "u";
    // "level" before "guild" would be reversed by sorting. The length 00 00 00 1A is 26: 4 for the
    // count, 7 + 3 for the first pair and 7 + 5 for the second, "별" being three bytes.
    info.Properties = StringDictionary{{"level", "7"}, {"guild", "별"}};
    const auto bytes = info.ToBytes();
    EXPECT_EQ(ToHex(bytes),
              "00 00 00 01 00 01 75 00 00 00 1A 00 00 00 02 "
              "00 05 6C 65 76 65 6C 00 01 37 00 05 67 75 69 6C 64 00 03 EB B3 84");
    PeerAccountInfoPacket back;
    SerializablePacket::FromBytes(bytes, back);
    EXPECT_EQ(back.ToString(), "[Peer account info: Peer ID: 1, Username: u, Properties: [level : 7; guild : 별]]");
}

TEST(FrameworkPacketsTest, LogTexts) {
    EXPECT_EQ(Sample<PeerAccountInfoPacket>().ToString(),
              "[Peer account info: Peer ID: 4, Username: bob, Properties: [kel.mapName : 마을; kel.roomId : 3]]");
    EXPECT_EQ(Sample<UsernameAndPeerIdPacket>().ToString(), "[Username: bob, Peer ID: 11]");
    // The player figures read online/maximum, the reverse of their order on the wire, and the type
    // is shown by name instead of number.
    EXPECT_EQ(Sample<GameInfoPacket>().ToString(),
              "[GameInfo: id: 12, address: 10.0.0.1:1500, players: 3/8, type: Lobby]");
    // An absent dictionary is logged as [none].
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
