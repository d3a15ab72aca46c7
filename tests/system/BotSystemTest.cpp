// The headless client bot as a child process against the real master with its spawner and a
// spawned map server: it plays the road step by step and prints one line per step. The
// steps the map side plays today are listed in kPlayed; the bot must print each of them in
// order and then name the step it stopped at (kStopsAt). Once the map server plays more of
// the road, move that step's line into kPlayed (and with an empty kStopsAt the whole road
// must end with exit code 0).
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/system/SpawnedMapFixture.hpp"

namespace systemtest {
namespace {

struct PlayedStep {
    std::string step;
    std::string line;  // the beginning of the step's line
};

const std::vector<PlayedStep> kPlayed = {
    {"connect", "bot: connected to master 127.0.0.1:"},      {"log in", "bot: logged in as Botty"},
    {"character", "bot: created character Botty (Warrior)"}, {"enter world", "bot: entering the world on SpawnedMap"},
    {"map scene", "bot: loaded map scene SpawnedMap"},
};
// The first step the map side does not play yet: the spawned scene has no room connector
// or network manager for a client.
const std::string kStopsAt = "map server";

class BotSystemTest : public SpawnedMapFixture {
protected:
    // Runs the bot to its end; its output and exit code.
    std::pair<std::string, int> RunBot(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args{ZARVO_BINARY, "-batchmode",     "-kelBot",
                                      "Botty",      "-kelMasterPort", std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        testsupport::ChildProcess bot(args);
        // A step may wait on the servers longer than one wait of silence (log-in: a minute).
        const int code = bot.WaitForExit(10);
        if (std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << bot.Output();
        return {bot.Output(), code};
    }
};

TEST_F(BotSystemTest, TheBotPlaysTheRoadAsFarAsTheMapSideGoesAndNamesWhereItStopped) {
    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 0")) << master_->Output();
    const auto [output, code] = RunBot({"-kelBotPassword", "bot-secret-1"});
    std::size_t at = 0;
    for (const auto& played : kPlayed) {
        at = output.find(played.line, at);
        ASSERT_NE(at, std::string::npos) << "no line for " << played.step << "\n" << output;
    }
    EXPECT_NE(output.find("bot: registered Botty"), std::string::npos) << output;
    EXPECT_EQ(output.find("bot-secret-1"), std::string::npos) << "the password was printed";
    if (kStopsAt.empty()) {
        EXPECT_EQ(code, 0) << output;
        EXPECT_NE(output.find("bot: road finished", at), std::string::npos) << output;
    } else {
        EXPECT_EQ(code, 1) << output;
        EXPECT_NE(output.find("bot: stopped at " + kStopsAt + ": ", at), std::string::npos) << output;
    }

    // Again: the account and its character exist now, and the bot left the world.
    const auto [again, againCode] = RunBot({"-kelBotPassword", "bot-secret-1"});
    EXPECT_EQ(again.find("bot: registered"), std::string::npos) << again;
    EXPECT_NE(again.find("bot: logged in as Botty"), std::string::npos) << again;
    EXPECT_NE(again.find("bot: character Botty\n"), std::string::npos) << again;
    EXPECT_NE(again.find("bot: entering the world on SpawnedMap"), std::string::npos) << again;
    EXPECT_EQ(againCode, code) << again;
}

TEST_F(BotSystemTest, AWrongPasswordStopsTheBotAtLogIn) {
    ASSERT_TRUE(master_->WaitForOutput("Room Created successfully. Room ID: 0")) << master_->Output();
    MasterClient owner;
    ASSERT_TRUE(owner.Connect(port_));
    ASSERT_FALSE(owner.Register("Botty", "the-owners-1", "owner@example.com"));
    const auto [output, code] = RunBot();  // the sample's default password
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("bot: connected to master"), std::string::npos) << output;
    EXPECT_NE(output.find("bot: stopped at log in: log-in refused: "), std::string::npos) << output;
    EXPECT_EQ(output.find("bot: logged in"), std::string::npos) << output;
}

TEST_F(BotSystemTest, NoMasterStopsTheBotAtConnect) {
    master_.reset();
    const auto [output, code] = RunBot();
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find("bot: stopped at connect: "), std::string::npos) << output;
}

}  // namespace
}  // namespace systemtest
