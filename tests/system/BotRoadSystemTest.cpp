// The whole road between real processes: the master with its spawner spawns the sample
// world's Village and Field map servers, and two headless bots at once play a new
// player's road on them: each enters on the Village, puts on its weapon, meets the other
// and trades (one gives a health potion), walks, travels to the Field, fights and loots
// there, travels back and logs out. Afterwards the database holds each character on the
// map it came back to, with the gold it picked up and the potions it carried.
//
// The kill test: two bots trade a potion back and forth on the Village while its map
// server autosaves, and the map server is killed with SIGKILL in the middle of it. The
// master spawns the Village again; the database file is whole, the potions and swords
// exist once, and a bot plays the whole road again on the character it finds.
//
// Over WebSocket: a master whose spawner has -kelWebgl hands it to its map servers, which
// serve their game ports over WebSocket; a bot with -kelWebgl plays the whole road on them.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/system/SpawningMaster.hpp"

namespace systemtest {
namespace {

namespace fs = std::filesystem;

// The road's lines in the order a bot prints them ("NAME" stands for its name, "PARTNER"
// for the other bot's).
const std::vector<std::string> kRoad = {
    "bot: registered NAME",
    "bot: created character NAME (Warrior)",
    "bot: entering the world on Village",
    "bot: loaded map scene Village",
    "bot: player NAME spawned at (0.0, 0.0) on Village",
    "bot: armed with ",
    "bot: traded with PARTNER: 체력 물약 2 -> ",
    "bot: walked from ",
    "bot: travel through the portal at (26.0, 0.0) to Field",
    "bot: travelled to Field",
    "bot: fighting ",
    "bot: defeated ",
    "bot: picked up the loot, gold 0 -> ",
    "bot: travel back through the portal at (-24.0, 10.0) to Village",
    "bot: travelled to Village",
    "bot: logged out carrying ",
    "bot: road finished",
};

class BotRoadSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(lock_.Held());
        root_ = MakeTempFolder("zarvo-botroad");
        ASSERT_FALSE(root_.empty());
        fs::create_directories(root_ / "data");
        ::setenv("ZARVO_CONTENT_DIR", (fs::path(ZARVO_SOURCE_DIR) / "content").c_str(), 1);
        ::setenv("ZARVO_DATA_DIR", (root_ / "data").c_str(), 1);
        ::setenv("ZARVO_PERMISSION_KEYS", "bot-road-key=1", 1);
        std::vector<std::string> extra{"-nographics"};
        if (webSocket_) extra.push_back("-kelWebgl");
        master_ = StartMasterWithSpawner(port_, extra);
    }
    void TearDown() override {
        if (HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();
        ::unsetenv("ZARVO_PERMISSION_KEYS");
        master_.reset();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The bots of these names at once, each trading with the other `trades` times.
    std::vector<std::unique_ptr<testsupport::ChildProcess>> TradingBots(const std::vector<std::string>& names,
                                                                        int trades) {
        std::vector<std::unique_ptr<testsupport::ChildProcess>> bots;
        for (const std::string& name : names)
            bots.push_back(std::make_unique<testsupport::ChildProcess>(std::vector<std::string>{
                ZARVO_BINARY, "-batchmode", "-kelBot", name, "-kelBotTradeWith", name == names[0] ? names[1] : names[0],
                "-kelBotTrades", std::to_string(trades), "-kelMasterPort", std::to_string(port_)}));
        return bots;
    }
    // The master's child that runs that map scene; 0 when there is none.
    pid_t MapServerOf(const std::string& scene) {
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream statFile(entry.path() / "stat"), cmdlineFile(entry.path() / "cmdline");
            std::string stat((std::istreambuf_iterator<char>(statFile)), {});
            std::string cmdline((std::istreambuf_iterator<char>(cmdlineFile)), {});
            int parent = 0;  // the field after the state, past the parenthesised name
            const auto close = stat.rfind(')');
            if (close == std::string::npos || std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1) continue;
            if (parent == master_->Pid() &&
                cmdline.find(std::string("-kelLoadScene") + '\0' + scene + '\0') != std::string::npos)
                return static_cast<pid_t>(std::stoi(name));
        }
        return 0;
    }

    // One value of the master's database file.
    std::string Query(const std::string& sql) { return QueryOne(root_ / "data" / "Database.sqlite", sql); }

    // Whether the output holds the road's lines in order; fails with the first one missing.
    static ::testing::AssertionResult PlayedTheRoad(const std::string& output, const std::string& name,
                                                    const std::string& partner) {
        std::size_t at = 0;
        for (std::string line : kRoad) {
            if (partner.empty() && line.find("PARTNER") != std::string::npos) continue;
            if (const auto n = line.find("NAME"); n != std::string::npos) line.replace(n, 4, name);
            if (const auto n = line.find("PARTNER"); n != std::string::npos) line.replace(n, 7, partner);
            at = output.find(line, at);
            if (at == std::string::npos) return ::testing::AssertionFailure() << "no line \"" << line << "\"\n" << output;
        }
        return ::testing::AssertionSuccess();
    }

    bool webSocket_ = false;  // set before SetUp
    SpawnPortsLock lock_;
    fs::path root_;
    int port_ = 0;
    std::unique_ptr<testsupport::ChildProcess> master_;
};

TEST_F(BotRoadSystemTest, TwoNewPlayersTradeFightOnTheFieldAndComeBackSaved) {
    // Both map servers registered their rooms.
    ASSERT_TRUE(master_->WaitForOutput("Village map spawn status: Finalized")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Field map spawn status: Finalized")) << master_->Output();

    const std::vector<std::string> names = {"Rover", "Skye"};
    auto bots = TradingBots(names, 1);
    std::vector<std::string> gold, potions;
    for (std::size_t i = 0; i < bots.size(); ++i) {
        const int code = bots[i]->WaitForExit();
        const std::string& output = bots[i]->Output();
        if (std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << output;
        ASSERT_TRUE(PlayedTheRoad(output, names[i], names[1 - i]));
        EXPECT_EQ(code, 0) << output;
        std::smatch picked, traded, carried;
        ASSERT_TRUE(std::regex_search(output, picked, std::regex("picked up the loot, gold 0 -> (\\d+)")));
        gold.push_back(picked[1].str());
        // Rover's name sorts first: it gives one of its two potions, Skye gets it.
        ASSERT_TRUE(std::regex_search(output, traded, std::regex("체력 물약 2 -> (\\d+)")));
        EXPECT_EQ(traded[1].str(), i == 0 ? "1" : "3") << output;
        ASSERT_TRUE(std::regex_search(output, carried, std::regex("logged out carrying (\\d+)")));
        potions.push_back(carried[1].str());
    }

    // The save at each log-out holds the map the bot came back to, near its arrival point,
    // and at least the gold and potions the bot last saw: a drop lying on the way back
    // is picked up by walking over it, and the client may hear of it after its last look.
    // The master's orderly end stops its map servers, which finish their queued saves
    // first.
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string where = " WHERE name = '" + names[i] + "'";
        EXPECT_EQ(Query("SELECT name FROM character_map WHERE character = '" + names[i] + "'"), "Village");
        EXPECT_GE(std::stoll(Query("SELECT gold FROM characters" + where)), std::stoll(gold[i])) << names[i];
        EXPECT_GT(std::stod(Query("SELECT x FROM characters" + where)), 15) << "near the arrival point (22, 0)";
        EXPECT_EQ(Query("SELECT online FROM characters" + where), "") << names[i];
        EXPECT_GE(std::stoll(Query("SELECT COALESCE(SUM(amount), 0) FROM character_inventory WHERE character = '" +
                                   names[i] + "' AND name = '체력 물약'")),
                  std::stoll(potions[i]))
            << names[i];
    }
}

TEST_F(BotRoadSystemTest, AMapServerKilledDuringTradesAndSavesLeavesTheTradedItemsOnce) {
    ASSERT_TRUE(master_->WaitForOutput("Village map spawn status: Finalized")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Field map spawn status: Finalized")) << master_->Output();
    const std::vector<std::string> names = {"Rover", "Skye"};
    auto bots = TradingBots(names, 1000);
    // Killed after some trades were saved, while the next one is under way and the
    // autosave runs every 2 s.
    ASSERT_TRUE(master_->WaitForOccurrences("saved the trade of", 3)) << master_->Output();
    const pid_t village = MapServerOf("Village");
    ASSERT_GT(village, 0) << master_->Output();
    ASSERT_EQ(::kill(village, SIGKILL), 0);
    for (std::size_t i = 0; i < bots.size(); ++i) {
        EXPECT_EQ(bots[i]->WaitForExit(), 1) << bots[i]->Output();
        EXPECT_NE(bots[i]->Output().find("bot: stopped at trade"), std::string::npos) << bots[i]->Output();
    }
    ASSERT_TRUE(master_->WaitForOutput("Village map server ended; spawning it again")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOccurrences("Village map spawn status: Finalized", 2)) << master_->Output();

    const auto items = [&](const std::string& item) {
        return std::stoll(Query("SELECT (SELECT COALESCE(SUM(amount), 0) FROM character_inventory WHERE name = '" +
                                item + "') + (SELECT COALESCE(SUM(amount), 0) FROM character_equipment WHERE name = '" +
                                item + "')"));
    };
    EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(items("체력 물약"), 4) << "two potions each at the start, traded back and forth";
    EXPECT_EQ(items("전사의 장검"), 2) << "one sword each";
    for (const std::string& name : names)
        EXPECT_EQ(Query("SELECT name FROM character_map WHERE character = '" + name + "'"), "Village");

    // The respawned Village plays the character as the file holds it.
    testsupport::ChildProcess again(
        {ZARVO_BINARY, "-batchmode", "-kelBot", names[0], "-kelMasterPort", std::to_string(port_)});
    EXPECT_EQ(again.WaitForExit(), 0) << again.Output();
    EXPECT_NE(again.Output().find("bot: road finished"), std::string::npos) << again.Output();
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
}

class WebSocketRoadSystemTest : public BotRoadSystemTest {
protected:
    WebSocketRoadSystemTest() { webSocket_ = true; }
};

TEST_F(WebSocketRoadSystemTest, ABotPlaysTheRoadOnMapServersServingWebSocket) {
    ASSERT_TRUE(master_->WaitForOutput("Village map spawn status: Finalized")) << master_->Output();
    ASSERT_TRUE(master_->WaitForOutput("Field map spawn status: Finalized")) << master_->Output();
    // Both spawned map servers were handed the flag.
    ASSERT_TRUE(master_->WaitForOccurrences("The game port serves WebSocket", 2)) << master_->Output();
    testsupport::ChildProcess bot({ZARVO_BINARY, "-batchmode", "-kelBot", "Wisp", "-kelWebgl", "-kelMasterPort",
                                   std::to_string(port_)});
    const int code = bot.WaitForExit();
    ASSERT_TRUE(PlayedTheRoad(bot.Output(), "Wisp", ""));
    EXPECT_EQ(code, 0) << bot.Output();
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    EXPECT_EQ(Query("SELECT name FROM character_map WHERE character = 'Wisp'"), "Village");
}

}  // namespace
}  // namespace systemtest
