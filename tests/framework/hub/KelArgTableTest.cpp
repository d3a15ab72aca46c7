/*
 * Checks the argument table that validates a command line, writes the help text, names the process
 * and parses log levels. The functions under test are static and work on a plain list of items
 * whose first entry is the program path, so no fixture or setup is needed. Most tests run a table
 * of cases in a loop and label failures with the case. The help test instead walks the table's own
 * lists, so a newly added argument, variable or role is covered without a change here.
 */
#include "framework/hub/KelArgTable.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zarvo {
namespace {

using Items = std::vector<std::string>;

TEST(KelArgTableTest, CheckOfTheCommandLine) {
    // An empty error means the line is accepted. Warnings and error are independent: a misspelt
    // name only warns, while a bad or absent value is an error.
    struct Case {
        const char* what;
        Items items;
        std::vector<std::string> warnings;
        std::optional<std::string> error;
    };
    // The expected texts are compared whole, so rewording a message means changing it here too.
    // Numbers may carry a plus sign, and 0 is the lowest value a count accepts. In the last row
    // the unknown -kelNope does not swallow the item after it; otherwise "x" would be a stray item
    // and the first error would concern -kelLobbyId. That later error is left out because checking
    // stops at -kelMasterPort, yet the earlier warning is kept.
    const Case cases[] = {
        {"nothing", {"zarvo"}, {}, {}},
        {"known arguments with good values",
         {"zarvo", "-batchmode", "-kelMasterPort", "+5100", "-wsIoThreads", "0", "-logLevel", "debug", "-kelLoadScene",
          "Field"},
         {},
         {}},
        {"the client's script and version arguments",
         {"zarvo", "-kelUiScript", "play.txt", "-kelShots", "out", "-kelVersionUrl", "", "-kelVersionPort", "5080"},
         {},
         {}},
        {"other items pass", {"zarvo", "-screen", "3", "extra"}, {}, {}},
        {"a value that looks like an argument is a value", {"zarvo", "-kelBotPassword", "-kelNoSuch"}, {}, {}},
        {"misspelt argument",
         {"zarvo", "-kelMastrPort", "5000"},
         {"Unknown argument -kelMastrPort is ignored; did you mean -kelMasterPort?"},
         {}},
        {"wrong letter case", {"zarvo", "-wsiothreads"}, {"Unknown argument -wsiothreads is ignored; did you mean -wsIoThreads?"}, {}},
        {"log family", {"zarvo", "-logFiel", "x"}, {"Unknown argument -logFiel is ignored; did you mean -logFile?"}, {}},
        {"integer that does not parse", {"zarvo", "-kelMasterPort", "abc"}, {}, "-kelMasterPort needs a whole number, not \"abc\""},
        {"integer out of range", {"zarvo", "-kelSpawnId", "99999999999"}, {}, "-kelSpawnId needs a whole number, not \"99999999999\""},
        {"negative count", {"zarvo", "-wsMaxQueuedBytes", "-1"}, {}, "-wsMaxQueuedBytes needs a whole number of at least 0, not \"-1\""},
        {"unknown level",
         {"zarvo", "-logLevel", "loud"},
         {},
         "-logLevel needs a log level (All, Trace, Debug, Info, Warn, Error, Fatal or Off), not \"loud\""},
        {"value missing at the end", {"zarvo", "-kelMasterPort"}, {}, "-kelMasterPort needs a whole number after it"},
        {"the first error ends the check",
         {"zarvo", "-kelNope", "-kelMasterPort", "x", "-kelLobbyId", "y"},
         {"Unknown argument -kelNope is ignored; did you mean -kelExe?"},
         "-kelMasterPort needs a whole number, not \"x\""},
    };
    for (const Case& c : cases) {
        const ArgCheck check = KelArgTable::Check(c.items);
        EXPECT_EQ(check.warnings, c.warnings) << c.what;
        EXPECT_EQ(check.error, c.error) << c.what;
    }
}

TEST(KelArgTableTest, HelpNamesEveryArgumentItsDefaultAndEveryVariable) {
    const std::string help = KelArgTable::HelpText();
    for (const ArgSpec& spec : KelArgTable::Arguments()) {
        // The two leading spaces match the indentation of a help entry, so a name quoted inside a
        // sentence does not count.
        EXPECT_NE(help.find("  " + std::string(spec.name)), std::string::npos) << spec.name;
        // Arguments without a default text, such as flags, need no "(default: ...)" note.
        if (!spec.defaultText.empty())
            EXPECT_NE(help.find("(default: " + std::string(spec.defaultText) + ")"), std::string::npos) << spec.name;
    }
    for (const EnvSpec& env : KelArgTable::EnvironmentVariables())
        EXPECT_NE(help.find("  " + std::string(env.name)), std::string::npos) << env.name;
    for (const RoleSpec& role : KelArgTable::Roles())
        EXPECT_NE(help.find("  " + std::string(role.name)), std::string::npos) << role.name;
    // The loop above looks for names alone; this pins the placeholder N for the value as well.
    EXPECT_NE(help.find("-kelMasterPort N "), std::string::npos);
    EXPECT_NE(help.find("(default: 5000)"), std::string::npos);
    EXPECT_TRUE(KelArgTable::WantsHelp({"zarvo", "-batchmode", "--help"}));
    EXPECT_TRUE(KelArgTable::WantsHelp({"zarvo", "-h"}));
    EXPECT_FALSE(KelArgTable::WantsHelp({"-h"}));  // the program path is no argument
}

TEST(KelArgTableTest, ProcessNameFollowsTheRole) {
    // Order of precedence matters in the first row, where master wins over spawner. A scene gives
    // "map:" plus its name, but -kelLoadScene with no value after it counts for nothing and leaves
    // "client".
    const std::pair<Items, std::string> cases[] = {
        {{"zarvo", "-kelStartMaster", "-kelStartSpawner"}, "master"},
        {{"zarvo", "-kelStartSpawner"}, "spawner"},
        {{"zarvo", "-kelLoadScene", "Field", "-kelSpawnId", "3"}, "map:Field"},
        {{"zarvo", "-kelBot", "joon"}, "bot"},
        {{"zarvo"}, "client"},
        {{"zarvo", "-kelLoadScene"}, "client"},
    };
    // Calling back() needs a non-empty list, which holds because each case includes the program
    // path.
    for (const auto& [items, name] : cases) EXPECT_EQ(KelArgTable::ProcessName(items), name) << items.back();
}

TEST(KelArgTableTest, LevelNamesInAnyLetterCase) {
    EXPECT_EQ(KelArgTable::ParseLevel("Info"), LogLevel::Info);
    EXPECT_EQ(KelArgTable::ParseLevel("DEBUG"), LogLevel::Debug);
    EXPECT_EQ(KelArgTable::ParseLevel("off"), LogLevel::Off);
    // Not among the level names that the -logLevel error lists, so it is refused like an empty
    // text.
    EXPECT_EQ(KelArgTable::ParseLevel("Global"), std::nullopt);
    EXPECT_EQ(KelArgTable::ParseLevel(""), std::nullopt);
}

}  // namespace
}  // namespace zarvo
