// Two people chatting through the real processes: the master with its spawner and both map
// servers, as ./run.sh starts them, and two real clients in windows on one display, each
// driven by its own UI script. In the village (the map server's chat) they talk locally,
// whisper, and talk in the party they form through the panels and in their guild (set up
// in the database before they enter); in the field (the master's chat) they talk in
// "Global", whisper and answer over the master, and talk in their guild's channel. The
// scripts meet by waiting for what the other's action shows; each client's chat window is
// judged at the end of each map.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/system/PlayWorldFixture.hpp"

namespace systemtest {
namespace {

constexpr const char* kPassword = "secret99";
constexpr const char* kGuild = "Oaks";

const Person kA{"alder01", "Alder"};
const Person kB{"birch02", "Birch"};

// From the title through the log-in and the character list into the village.
std::string Enter(const Person& p) {
    return LogInAndEnter(p.account, kPassword) + R"(
until "150 / 150" 60
move 20 700
frames 10
)";
}

// Types a line into the chat window and sends it with Return, first removing `erase` code
// points (a reply prefix the map server's chat left in the input).
std::string Say(const std::string& line, int erase = 0) {
    std::string script = "click @ChatInput\n";
    for (int i = 0; i < erase; ++i) script += "key press Backspace\n";
    return script + "text \"" + line + "\"\nkey press Return\nframes 3\n";
}

// Walks right from the village's start into the field.
const std::string kToTheField = R"(
key down d
until "Field" 60
key up d
until "150 / 150" 60
move 20 700
frames 5
)";

class ChatPlaySystemTest : public PlayWorldTest {
protected:
    void Create(const Person& p) { PlayWorldTest::Create(p, kPassword); }
    // The chat lines the screenshot showed, in order.
    static std::vector<std::string> ChatLines(const WindowClient& client, const std::string& shot) {
        std::vector<std::string> lines;
        std::istringstream shown(client.Shown(shot));
        const std::string mark = "ChatContent/ChatLineTemplate\tlabel\t";
        for (std::string line; std::getline(shown, line);)
            if (const auto at = line.find(mark); at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
        return lines;
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(ChatPlaySystemTest, TwoPlayersChatThroughTheMapServerAndTheMaster) {
    Create(kA);
    Create(kB);
    ASSERT_FALSE(HasFailure());
    // Their guild, as the guild manager would have left it.
    Exec(std::string("INSERT INTO guild_info VALUES ('") + kGuild + "', '')");
    Exec(std::string("UPDATE characters SET guild = '") + kGuild + "', guildRank = 2 WHERE name = '" + kA.character +
         "'");
    Exec(std::string("UPDATE characters SET guild = '") + kGuild + "', guildRank = 0 WHERE name = '" + kB.character +
         "'");

    // A invites B to a party, then the village's lines: A local, B party and whisper, A
    // guild. A leaves for the field first; B follows once A is gone, so A hears B join.
    const std::string a = Enter(kA) + "until @" + kB.character + R"( 60
frames 10
click @)" + kB.character + R"(
until @TargetPanel shows ")" + kB.character + R"("
until @PartyInviteButton on
click @PartyInviteButton
until @PartyHudPanel 30
)" + Say("hello village") + R"(
until "party time" 30
until "psst" 30
)" + Say("/g guild hello") + Say("see you there", 3) + R"(
frames 5
shot a-village
)" + kToTheField + R"(
until "Player 'Birch' joined 'Global'" 120
until "Player 'Birch' joined 'Oaks'" 60
)" + Say("hello world") + R"(
until "hi all" 30
)" + Say("/w Birch over the master") + R"(
until "got it" 30
)" + Say("/g oak meeting") + R"(
until "aye" 30
frames 5
shot a-field
quit
)";
    const std::string b = Enter(kB) + R"(
until @PartyInvitePanel 60
click @PartyInviteAccept
until @PartyHudPanel 30
until "hello village" 30
)" + Say("/p party time") + Say("/w Alder psst", 3) + R"(
until "guild hello" 30
until "see you there" 30
until not @)" + kA.character + R"( 60
wait 10
frames 5
shot b-village
)" + kToTheField + R"(
until "hello world" 60
)" + Say("hi all") + R"(
until "over the master" 30
)" + Say("/r got it") + R"(
until "oak meeting" 30
)" + Say("/g aye") + R"(
frames 5
shot b-field
quit
)";
    WindowClient ca(a, ClientArgs());
    WindowClient cb(b, ClientArgs());
    int exitA = -1, exitB = -1;
    {
        std::jthread readA([&] { exitA = Finish(ca.Process()); });
        std::jthread readB([&] { exitB = Finish(cb.Process()); });
    }
    EXPECT_EQ(exitA, 0) << ca.Output();
    EXPECT_EQ(exitB, 0) << cb.Output();
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
    if (HasFailure() || std::getenv("ZARVO_SHOW_OUTPUT")) std::cout << master_->Output();

    // The village: the map server's lines, named by the characters.
    const auto aVillage = ChatLines(ca, "a-village");
    const auto bVillage = ChatLines(cb, "b-village");
    for (const auto& lines : {aVillage, bVillage}) {
        EXPECT_TRUE(Has(lines, "<b>Alder:</b> hello village"));
        EXPECT_TRUE(Has(lines, "<b>Birch(Party):</b> party time"));
        EXPECT_TRUE(Has(lines, "<b>Alder(Guild):</b> guild hello"));
        EXPECT_TRUE(Has(lines, "<b>Alder:</b> see you there"));
    }
    EXPECT_TRUE(Has(aVillage, "<b>Birch(FROM):</b> psst")) << testing::PrintToString(aVillage);
    EXPECT_TRUE(Has(bVillage, "<b>Alder(TO):</b> psst")) << testing::PrintToString(bVillage);

    // The field: the master's lines, also named by the characters, never by the accounts.
    const auto aField = ChatLines(ca, "a-field");
    const auto bField = ChatLines(cb, "b-field");
    for (const auto& lines : {aField, bField}) {
        EXPECT_TRUE(Has(lines, "<b>Alder:</b> hello world")) << testing::PrintToString(lines);
        EXPECT_TRUE(Has(lines, "<b>Birch:</b> hi all"));
        EXPECT_TRUE(Has(lines, "<b>Alder(Guild):</b> oak meeting"));
        EXPECT_TRUE(Has(lines, "<b>Birch(Guild):</b> aye"));
        for (const auto& line : lines)
            EXPECT_TRUE(line.find(kA.account) == std::string::npos && line.find(kB.account) == std::string::npos)
                << line;
    }
    EXPECT_TRUE(Has(aField, "<b>Birch(TO):</b> over the master")) << testing::PrintToString(aField);
    EXPECT_TRUE(Has(aField, "<b>Birch(FROM):</b> got it"));
    EXPECT_TRUE(Has(bField, "<b>Alder(FROM):</b> over the master")) << testing::PrintToString(bField);
    EXPECT_TRUE(Has(bField, "<b>Alder(TO):</b> got it"));
    EXPECT_TRUE(Has(aField, "<b>(Info):</b> Player 'Birch' joined 'Global'"));
}

}  // namespace
}  // namespace systemtest
