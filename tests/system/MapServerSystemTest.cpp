// A real map server: the master with its own spawner spawns the field map (the executable
// with -batchmode -kelLoadScene Field, on a port the spawner assigns), and two game clients
// of this process log in as guests, take accesses to the map's room and connect over
// loopback UDP. Each is told it joined, adds its player (the stand-in until the player
// character arrives) and then sees the world through the map's proximity rules: spawns
// with their first states, state updates, list changes, commands of its own object only,
// targeted calls, and creatures entering and leaving its view.
//
// The content is a copy of the game's with the field map spawned and one fixture creature
// far from the others: a slime whose health maximum is 0, whose loot is certain and who
// comes back at once, so that once observed it dies and its inventory changes.
#include <gtest/gtest.h>

#include <sys/types.h>

#include <csignal>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "engine/net/NetworkClient.hpp"
#include "engine/net/NetworkReader.hpp"
#include "engine/net/NetworkWriter.hpp"
#include "framework/messages/KelOpCodes.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "framework/packets/RoomAccessRequestPacket.hpp"
#include "framework/rooms/GameAccessMessage.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/system/MasterClient.hpp"
#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"

namespace systemtest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kReady = 1, kCall = 2, kCommand = 5, kState = 8, kList = 9, kSpawn = 10, kDestroy = 11,
                        kAddPlayer = 1001;
constexpr std::uint32_t kTargetPlayerJoined = 0x98ac8016, kCmdMsgLocal = 0x85508942, kTargetMsgLocal = 0x7068b4c3,
                        kCmdMoveTo = 0x4d6f7665, kInventory = 0xf2a665f7, kBuffs = 0xd8ee8c9b;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
// Every occurrence, at least one.
void Replace(std::string& text, const std::string& from, const std::string& to) {
    ASSERT_NE(text.find(from), std::string::npos) << from;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The fixture creature, far from the field's own creatures.
constexpr const char* kFragileSlime = R"({"name": "Fragile Slime", "template": "Slime", "position": [60, 60],
      "components": [{"type": "Monster", "fields": {"_healthMax": [0, 0], "dropChanceItems": ["체력 물약"],
                                                    "dropChanceProbabilities": [1], "deathTime": 0,
                                                    "respawnTime": 0}}]},
    )";

struct Message {
    std::uint16_t type;
    Bytes payload;
};

struct Spawn {
    std::uint32_t netId;
    std::string assetId;
    bool owned;
    float x, y;  // where it spawned
};

// One game client: every message it receives, and the layer's messages it sends.
class GameClient {
public:
    GameClient() {
        for (std::uint16_t type : {kCall, kState, kList, kSpawn, kDestroy})
            net_.Handlers().Register(type,
                                     [this, type](engine::net::NetworkConnection&, std::span<const std::uint8_t> p) {
                                         received_.push_back({type, Bytes(p.begin(), p.end())});
                                     });
    }

    bool Connect(int port) {
        if (!net_.Connect("127.0.0.1", static_cast<std::uint16_t>(port))) return false;
        return PumpUntil([&] {
            net_.Update();
            return net_.IsConnected();
        });
    }
    void Send(std::uint16_t type, const Bytes& payload) {
        net_.Connection()->Send(type, payload);
        net_.Update();
    }
    // Frames (of every client, so none of them times out) until `done`.
    static bool Until(const std::vector<GameClient*>& all, const std::function<bool()>& done) {
        return PumpUntil([&] {
            for (GameClient* c : all) c->net_.Update(1);
            return done();
        });
    }

    std::optional<Spawn> SpawnOf(const std::function<bool(const Spawn&)>& match, std::size_t from = 0) const {
        for (std::size_t i = from; i < received_.size(); ++i)
            if (received_[i].type == kSpawn) {
                engine::NetworkReader r(received_[i].payload);
                Spawn s;
                s.netId = r.ReadPackedUInt32();
                s.assetId = r.ReadText();
                s.owned = r.ReadBool();
                s.x = r.ReadFloat();
                s.y = r.ReadFloat();
                if (match(s)) return s;
            }
        return std::nullopt;
    }
    // The payloads of a message type about one object (its packed net id first) or, for
    // calls, of one hash; from the `from`-th message on.
    std::vector<Bytes> About(std::uint16_t type, std::uint32_t netId, std::size_t from = 0) const {
        std::vector<Bytes> found;
        for (std::size_t i = from; i < received_.size(); ++i) {
            if (received_[i].type != type) continue;
            engine::NetworkReader r(received_[i].payload);
            if (r.ReadPackedUInt32() == netId) found.push_back(received_[i].payload);
        }
        return found;
    }
    void Disconnect() {
        net_.Disconnect();
        net_.Update();
    }
    std::size_t Count() const { return received_.size(); }

private:
    engine::net::NetworkClient net_;
    std::vector<Message> received_;
};

Bytes Command(std::uint32_t hash, std::uint32_t netId, const std::function<void(engine::NetworkWriter&)>& args) {
    engine::NetworkWriter w;
    w.WritePackedUInt32(hash);
    w.WritePackedUInt32(netId);
    args(w);
    return w.TakeBytes();
}

class MapServerSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Held());
        root_ = MakeTempFolder("zarvo-mapserver");
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "data");
        fs::copy(fs::path(ZARVO_SOURCE_DIR) / "content", root_ / "content", fs::copy_options::recursive);
        const fs::path main = root_ / "content" / "scenes" / "MainDemo.json";
        std::string scene = ReadFile(main);
        Replace(scene, R"("SpawnControllerLogLevel": "Info")", R"("SpawnControllerLogLevel": "Debug")");
        Replace(scene, R"("EnableClientSpawnRequests": false,
              "LogLevel": "Info")",
                R"("EnableClientSpawnRequests": false,
              "LogLevel": "Debug")");
        WriteFile(main, scene);
        // The configuration's only map (also its start scene): the master asks for one Field server.
        const fs::path gameConfig = root_ / "content" / "templates" / "objects" / "GameConfig.json";
        std::string config = ReadFile(gameConfig);
        Replace(config, R"("startScene": "Village")", R"("startScene": "Field")");
        Replace(config, R"("mapScenes": [
          "Village",
          "Field"
        ])",
                R"("mapScenes": ["Field"])");
        WriteFile(gameConfig, config);
        const fs::path field = root_ / "content" / "scenes" / "Field.json";
        std::string map = ReadFile(field);
        Replace(map, R"({
      "name": "Slime 1",)",
                std::string(kFragileSlime) + R"({
      "name": "Slime 1",)");
        // The stand-in player side: these clients have no stored characters.
        Replace(map, R"(,
        {
          "type": "MapPlayerSide"
        })",
                "");
        WriteFile(field, map);
        ::setenv("ZARVO_CONTENT_DIR", (root_ / "content").c_str(), 1);
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZARVO_PERMISSION_KEYS", "map-test-key=1", 1);
        master_ = StartMasterWithSpawner(port_);
    }
    void TearDown() override {
        if (HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();
        ::unsetenv("ZARVO_PERMISSION_KEYS");
        master_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A guest's access to the map's room.
    zarvo::RoomAccessPacket Access(MasterClient& client) {
        EXPECT_TRUE(client.Connect(port_));
        EXPECT_TRUE(client.LogInAsGuest().account);
        zarvo::RoomAccessRequestPacket request;
        request.RoomId = 0;
        const Answer answer = client.Request(zarvo::KelOpCodes::GetRoomAccess, request.ToBytes());
        EXPECT_EQ(answer.status, zarvo::ResponseStatus::Success) << answer.text;
        zarvo::RoomAccessPacket access;
        zarvo::EndianBinaryReader reader(answer.bytes);
        access.FromBinaryReader(reader);
        return access;
    }

    SpawnPortsLock lock_;
    fs::path root_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
};

TEST_F(MapServerSystemTest, ClientsSeeTheFieldThroughTheirPlayersAndActOnlyOnTheirOwn) {
    ASSERT_TRUE(master_->WaitForOutput("-kelLoadScene Field")) << "the field map is spawned";
    ASSERT_TRUE(master_->WaitForOutput("Spawn task finalized")) << "the map registered its room";

    MasterClient masterA, masterB;
    const zarvo::RoomAccessPacket accessA = Access(masterA);
    const zarvo::RoomAccessPacket accessB = Access(masterB);
    ASSERT_EQ(accessA.SceneName, "Field");
    GameClient a, b;
    const std::vector<GameClient*> both{&a, &b};
    ASSERT_TRUE(a.Connect(accessA.RoomPort));
    ASSERT_TRUE(b.Connect(accessB.RoomPort));

    // Ready before admission shows nothing; the token admits, the room's object arrives and
    // then the targeted call that the player joined.
    a.Send(kReady, {});
    a.Send(zarvo::GameAccessMessage::Type, zarvo::GameAccessMessage::Payload(accessA.Token));
    ASSERT_TRUE(GameClient::Until(both, [&] { return a.Count() > 0; }));
    const auto room = a.SpawnOf([](const Spawn& s) { return s.assetId == "scene:GameMapRoom"; });
    ASSERT_TRUE(room);
    ASSERT_TRUE(GameClient::Until(both, [&] { return !a.About(kCall, kTargetPlayerJoined).empty(); }));
    const Bytes joinedBytes = a.About(kCall, kTargetPlayerJoined).front();
    engine::NetworkReader joined(joinedBytes);
    joined.ReadPackedUInt32();
    EXPECT_EQ(joined.ReadPackedUInt32(), room->netId);
    const std::string nameA = joined.ReadText();
    EXPECT_FALSE(nameA.empty());

    // The add-player request gives A its own object, owned, at the start position; the
    // user name it carries is not the account used.
    a.Send(kAddPlayer, [&] {
        engine::NetworkWriter w;
        w.WritePackedUInt32(0);
        w.WriteText("somebody else");
        return w.TakeBytes();
    }());
    ASSERT_TRUE(GameClient::Until(both, [&] { return a.SpawnOf([](const Spawn& s) { return s.owned; }).has_value(); }));
    const Spawn playerA = *a.SpawnOf([](const Spawn& s) { return s.owned; });
    EXPECT_EQ(playerA.assetId, "StandInPlayer");

    // B joins the same way and sees A's object, not owned.
    b.Send(kReady, {});
    b.Send(zarvo::GameAccessMessage::Type, zarvo::GameAccessMessage::Payload(accessB.Token));
    ASSERT_TRUE(GameClient::Until(both, [&] { return !b.About(kCall, kTargetPlayerJoined).empty(); }));
    b.Send(kAddPlayer, Bytes{0x00, 0x00, 0x00});
    ASSERT_TRUE(GameClient::Until(both, [&] { return b.SpawnOf([](const Spawn& s) { return s.owned; }).has_value(); }));
    const Spawn playerB = *b.SpawnOf([](const Spawn& s) { return s.owned; });
    ASSERT_TRUE(GameClient::Until(
        both, [&] { return b.SpawnOf([&](const Spawn& s) { return s.netId == playerA.netId; }).has_value(); }));
    EXPECT_FALSE(b.SpawnOf([&](const Spawn& s) { return s.netId == playerA.netId; })->owned);

    // A creature near the start is in view with its first state, and its state follows.
    std::optional<Spawn> slime;
    ASSERT_TRUE(GameClient::Until(both, [&] {
        slime = a.SpawnOf([](const Spawn& s) { return s.assetId == "Slime"; });
        return slime.has_value();
    })) << "a slime stands within 10 of the start position";

    // A local line from A reaches both observers' own chat components.
    a.Send(kCommand, Command(kCmdMsgLocal, playerA.netId, [](auto& w) { w.WriteText("hello"); }));
    ASSERT_TRUE(GameClient::Until(both, [&] { return !b.About(kCall, kTargetMsgLocal).empty(); }));
    const Bytes lineBytes = b.About(kCall, kTargetMsgLocal).front();
    engine::NetworkReader line(lineBytes);
    line.ReadPackedUInt32();
    EXPECT_EQ(line.ReadPackedUInt32(), playerB.netId) << "delivered on the addressee's own chat";
    EXPECT_EQ(line.ReadText(), nameA);
    EXPECT_EQ(line.ReadText(), "hello");

    // B's commands on A's object are refused: no line, no move.
    const std::size_t beforeRefused = b.Count();
    b.Send(kCommand, Command(kCmdMsgLocal, playerA.netId, [](auto& w) { w.WriteText("as A"); }));
    b.Send(kCommand, Command(kCmdMoveTo, playerA.netId, [](auto& w) {
               w.WriteFloat(5);
               w.WriteFloat(5);
           }));
    ASSERT_TRUE(master_->WaitForOutput("does not own object " + std::to_string(playerA.netId)));

    // A walks to the fixture creature: a field change of its own object for B, the
    // creature entering A's view, and its inventory changing as it dies with its loot.
    const std::size_t beforeWalk = a.Count();
    for (float at : {35.0f, 60.0f})
        a.Send(kCommand, Command(kCmdMoveTo, playerA.netId, [at](auto& w) {
                   w.WriteFloat(at);
                   w.WriteFloat(at);
               }));
    ASSERT_TRUE(GameClient::Until(both, [&] { return !b.About(kState, playerA.netId, beforeRefused).empty(); }));
    std::optional<Spawn> fragile;
    ASSERT_TRUE(GameClient::Until(both, [&] {
        // The field's own slimes wander and may come into view on the way: the fixture is
        // the one that spawns far out, where it was placed.
        fragile = a.SpawnOf([](const Spawn& s) { return s.assetId == "Slime" && s.x > 50 && s.y > 50; }, beforeWalk);
        return fragile.has_value();
    })) << "the fixture creature entered the view";
    // Its deaths and returns change its lists: buffs cleared, loot added and taken away.
    ASSERT_TRUE(GameClient::Until(both, [&] { return !a.About(kList, fragile->netId).empty(); }));
    const Bytes changeBytes = a.About(kList, fragile->netId).front();
    engine::NetworkReader change(changeBytes);
    change.ReadPackedUInt32();
    const std::uint32_t list = change.ReadPackedUInt32();
    EXPECT_TRUE(list == kInventory || list == kBuffs) << list;
    EXPECT_LE(change.ReadByte(), 6) << "an operation";
    for (const Bytes& state : b.About(kState, playerA.netId, beforeRefused)) {
        engine::NetworkReader r(state);
        r.ReadPackedUInt32();
        ASSERT_EQ(r.ReadPackedUInt32(), 1u) << "the mover's mask";
        EXPECT_NE(r.ReadFloat(), 5.0f) << "B's move was not applied";
    }
    EXPECT_TRUE(a.About(kCall, kTargetMsgLocal).size() == 1) << "only A's own line reached A";
    // The creatures at the start left A's view.
    EXPECT_TRUE(GameClient::Until(both, [&] { return !a.About(kDestroy, slime->netId).empty(); }));

    // Back at the start, the fixture creature leaves the view.
    for (float at : {35.0f, 0.0f})
        a.Send(kCommand, Command(kCmdMoveTo, playerA.netId, [at](auto& w) {
                   w.WriteFloat(at);
                   w.WriteFloat(at);
               }));
    ASSERT_TRUE(GameClient::Until(both, [&] { return !a.About(kDestroy, fragile->netId).empty(); }));

    // A leaves: its player is saved and gone for B.
    a.Disconnect();
    EXPECT_TRUE(master_->WaitForOutput("saved:" + nameA));
    EXPECT_TRUE(GameClient::Until(both, [&] { return !b.About(kDestroy, playerA.netId).empty(); }));

    // The map server ends first, then the master.
    std::smatch pid;
    const std::string started = master_->Output();
    ASSERT_TRUE(std::regex_search(started, pid, std::regex("Spawn Id: 0, pid: (\\d+)")));
    ASSERT_EQ(::kill(std::stoi(pid[1]), SIGTERM), 0);
    ASSERT_TRUE(master_->WaitForOutput("Notifying about killed process with spawn id: 0"));
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
}

}  // namespace
}  // namespace systemtest
