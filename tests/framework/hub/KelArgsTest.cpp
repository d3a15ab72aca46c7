/*
 * Checks how a list of command-line items becomes the typed members of KelArgs, and how its lookup
 * functions treat names and values. The main test builds one KelArgs per table row and compares
 * all the listed members, so a row also shows that unrelated members keep their defaults. Two
 * smaller tests cover direct lookup by name and the warning for a malformed integer. Parsing
 * happens in the constructor, so there is no call order to respect.
 */
#include "framework/hub/KelArgs.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

using Items = std::vector<std::string>;
using Text = std::optional<std::string>;

// Every member of KelArgs, defaults first; a case changes what it expects.
struct Expected {
    bool startMaster = false;
    int masterPort = 5000;
    Text masterIp;
    Text machineIp;
    bool destroyUi = false;
    int spawnId = -1;
    int assignedPort = -1;
    Text spawnCode;
    Text executablePath;
    bool dontSpawnInBatchmode = false;
    int maxProcesses = 0;
    Text loadScene;
    Text dbConnectionString;
    int lobbyId = -1;
    bool webGl = false;
};

struct Case {
    const char* what;
    Items items;
    Expected expected;
};

// Starts from the defaults and lets the callable alter them, so a row states only what differs.
// Taking auto lets each row pass its own lambda.
Expected With(auto change) {
    Expected e;
    change(e);
    return e;
}

TEST(KelArgsTest, ArgumentTable) {
    // Rows with a plain {} expect every default. The row of malformed integers covers letters, a
    // trailing letter, 2147483648 (one above the largest 32-bit int), a leading space and a double
    // sign; each falls back to its own member's default, so the port becomes 5000, the process
    // limit 0 and the rest -1.
    const Case cases[] = {
        {"no items at all", {}, {}},
        {"only the program path", {"zarvo"}, {}},
        {"port and flag", {"program", "-kelMasterPort", "5100", "-kelStartMaster"}, With([](Expected& e) {
             e.masterPort = 5100, e.startMaster = true;
         })},
        {"value missing at the end gives the default", {"program", "-kelMasterPort"}, {}},
        {"text missing at the end is none", {"program", "-kelLoadScene"}, {}},
        {"repeated argument takes the first value",
         {"program", "-kelLoadScene", "Town", "-kelLoadScene", "Field"},
         With([](Expected& e) { e.loadScene = "Town"; })},
        {"lower-case names are not recognised", {"program", "-kelstartmaster", "-kelmasterport", "6000"}, {}},
        {"a flag consumes no value", {"program", "-kelWebgl", "-kelLoadScene", "Town"}, With([](Expected& e) {
             // If the flag took the next item as its value, -kelLoadScene would be lost and the
             // scene would stay empty.
             e.webGl = true, e.loadScene = "Town";
         })},
        {"the value is the next item whatever it is", {"program", "-kelLoadScene", "-kelWebgl"}, With([](Expected& e) {
             // One item counts twice: it is the value of -kelLoadScene and, because flags are
             // looked for among all items, it also sets WebGl.
             e.loadScene = "-kelWebgl", e.webGl = true;
         })},
        {"an empty value is a text, not none", {"program", "-kelMasterIp", ""}, With([](Expected& e) {
             // Compares unequal to the default none, so a parser that dropped empty values would
             // fail here.
             e.masterIp = "";
         })},
        {"negative and signed integers", {"p", "-kelSpawnId", "-7", "-kelAssignedPort", "+1500"}, With([](Expected& e) {
             // One leading sign is accepted: "+1500" reads as 1500.
             e.spawnId = -7, e.assignedPort = 1500;
         })},
        {"integers that are not decimal give their defaults",
         {"p", "-kelMasterPort", "abc", "-kelSpawnId", "12x", "-kelMaxProcesses", "2147483648", "-kelLobbyId", " 3",
          "-kelAssignedPort", "+-4"},
         {}},
        {"every argument",
         {"/opt/zarvo/zarvo",
          "-kelStartMaster",
          "-kelMasterPort",
          "5001",
          "-kelMasterIp",
          "10.0.0.1",
          "-kelMachineIp",
          "10.0.0.2",
          "-kelDestroyUi",
          "-kelSpawnId",
          "3",
          "-kelAssignedPort",
          "1501",
          "-kelSpawnCode",
          "s3cr",
          "-kelExe",
          "/opt/zarvo/zarvo",
          "-kelDontSpawnInBatchmode",
          "-kelMaxProcesses",
          "8",
          "-kelLoadScene",
          "Village",
          "-kelDbConnectionString",
          "mongodb://db",
          "-kelLobbyId",
          "12",
          "-kelWebgl",
          "-kelStartSpawner"},
         With([](Expected& e) {
             // -kelStartSpawner is on this row's command line but has no field in Expected; the
             // next test looks it up by name.
             e.startMaster = true, e.masterPort = 5001, e.masterIp = "10.0.0.1", e.machineIp = "10.0.0.2";
             e.destroyUi = true, e.spawnId = 3, e.assignedPort = 1501, e.spawnCode = "s3cr";
             e.executablePath = "/opt/zarvo/zarvo", e.dontSpawnInBatchmode = true, e.maxProcesses = 8;
             e.loadScene = "Village", e.dbConnectionString = "mongodb://db", e.lobbyId = 12, e.webGl = true;
         })},
    };
    test::LogCapture logs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const KelArgs args(c.items);
        const Expected& e = c.expected;
        EXPECT_EQ(args.StartMaster, e.startMaster);
        EXPECT_EQ(args.MasterPort, e.masterPort);
        EXPECT_EQ(args.MasterIp, e.masterIp);
        EXPECT_EQ(args.MachineIp, e.machineIp);
        EXPECT_EQ(args.DestroyUi, e.destroyUi);
        EXPECT_EQ(args.SpawnId, e.spawnId);
        EXPECT_EQ(args.AssignedPort, e.assignedPort);
        EXPECT_EQ(args.SpawnCode, e.spawnCode);
        EXPECT_EQ(args.ExecutablePath, e.executablePath);
        EXPECT_EQ(args.DontSpawnInBatchmode, e.dontSpawnInBatchmode);
        EXPECT_EQ(args.MaxProcesses, e.maxProcesses);
        EXPECT_EQ(args.LoadScene, e.loadScene);
        EXPECT_EQ(args.DbConnectionString, e.dbConnectionString);
        EXPECT_EQ(args.LobbyId, e.lobbyId);
        EXPECT_EQ(args.WebGl, e.webGl);
        // The original items stay available unchanged, program path included.
        EXPECT_EQ(args.Items(), c.items);
    }
}

TEST(KelArgsTest, IsProvidedAndExtractValue) {
    const KelArgs args(Items{"program", "-kelStartSpawner", "-kelMasterIp", "1.2.3.4", "-kelLoadScene"});
    EXPECT_TRUE(args.IsProvided(KelArgs::Names::StartSpawner));
    EXPECT_TRUE(args.IsProvided("-kelMasterIp"));
    // Names match by exact case and as whole items: -kelMaster is not found although -kelMasterIp
    // begins with it.
    EXPECT_FALSE(args.IsProvided("-kelstartspawner"));
    EXPECT_FALSE(args.IsProvided("-kelMaster"));
    EXPECT_EQ(args.ExtractValue("-kelMasterIp"), "1.2.3.4");
    // Present but last, so it has no value and the fallback applies, just as for the absent
    // -kelExe below.
    EXPECT_EQ(args.ExtractValue("-kelLoadScene", "Main"), "Main");
    EXPECT_EQ(args.ExtractValue("-kelExe", "fallback"), "fallback");
    EXPECT_EQ(args.ExtractValue("-kelExe"), std::nullopt);
}

TEST(KelArgsTest, IntegerThatIsNotDecimalIsWarnedAbout) {
    test::LogCapture logs;
    // The port ends in two capital letters O, not zeros. The valid spawn id beside it must parse
    // without adding a warning.
    const KelArgs args(Items{"program", "-kelMasterPort", "50OO", "-kelSpawnId", "4"});
    EXPECT_EQ(args.MasterPort, 5000);
    EXPECT_EQ(args.SpawnId, 4);
    const auto warnings = logs.Messages("Logs", LogLevel::Warn);
    // Stops the test here if the list is empty, since the next lines index it.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("-kelMasterPort"), std::string::npos);
    // The warning has to name the default used in place of the bad value, not just the argument.
    EXPECT_NE(warnings[0].find("5000"), std::string::npos);
}

}  // namespace
}  // namespace zarvo
