// The world demo with real processes: the master with its own spawner starts both zone
// servers (-spawnZones), and a window client, driven through the input layer by a UI script,
// logs in as a guest, enters the world and arrives in the main zone through its one-time
// access, judged by what it shows and by a screenshot compared with its reference image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

TEST(WorldDemoSystemTest, AGuestEntersTheWorldInTheMainZone) {
    if (!HasDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    SpawnPortsLock lock;
    ASSERT_TRUE(lock.Held());
    ::setenv("ZARVO_PERMISSION_KEYS", "sample-key=1", 1);
    std::vector<std::string> args{"-kelLoadScene", "SampleWorldDemoMaster", "-kelStartSpawner", "-spawnZones"};
    const auto ports = SpawnPortArguments();
    args.insert(args.end(), ports.begin(), ports.end());
    MasterProcess master(args);
    ASSERT_TRUE(master.Started()) << master.Output();
    for (const char* zone : {"WorldDemo-ZoneMain", "WorldDemo-ZoneSecondary"})
        ASSERT_TRUE(master.WaitForOutput(std::string(zone) + " zone spawn status: Finalized")) << master.Output();
    WindowClient client(R"(until Connected 30
frames 2
click @GuestButton
until @EnterWorldButton 15
click @EnterWorldButton
until "Zone: Main" 30
frames 10
move 10 710
frames 3
shot worlddemo-zone-main
quit
)",
                        {"-kelLoadScene", "SampleWorldDemo", "-kelMasterPort", std::to_string(master.Port())});
    const int exit = client.Process().WaitForExit();
    ::unsetenv("ZARVO_PERMISSION_KEYS");
    ASSERT_EQ(exit, 0) << client.Output() << master.Output();
    const std::string shown = client.Shown("worlddemo-zone-main");
    EXPECT_TRUE(Holds(shown, "ZoneCanvas/ZoneTitle\tlabel\tZone: Main")) << shown;
    EXPECT_TRUE(Holds(shown, "ZoneCanvas/WorldDemoPortalLabel\tlabel\tTo the secondary zone")) << shown;
    // The zone server confirmed the client's token with the master and took the player in.
    EXPECT_TRUE(master.WaitForOutput("' entered the zone 'Main'")) << master.Output();
    const auto shot = client.Shot("worlddemo-zone-main");
    const int off = DifferingPixels(shot, "worlddemo-zone-main");
    EXPECT_GE(off, 0) << "no reference image";
    EXPECT_LE(off, AllowedDifference(shot));
}

}  // namespace
}  // namespace systemtest
