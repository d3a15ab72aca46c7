// The world demo with real processes: the master with its own spawner starts both zone
// servers (-spawnZones), and a window client, driven through the input layer by a UI script,
// logs in as a guest, enters the world in the main zone through its one-time access and walks
// through the portal into the other zone, judged by what it shows, by the zone servers' lines
// and by screenshots compared with their reference images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/system/MasterProcess.hpp"
#include "tests/system/SpawningMaster.hpp"
#include "tests/system/WindowClient.hpp"

namespace systemtest {
namespace {

bool Holds(const std::string& shown, const std::string& line) { return shown.find(line + "\n") != std::string::npos; }

// Both references: the guest in front of the portal of each zone, in Secondary 3 units right
// of its start, where the portal of Main said.
TEST(WorldDemoSystemTest, TheGuestWalksThroughThePortalFromTheMainZoneToTheOther) {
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
until "Guest-0" 15
frames 10
move 10 710
frames 3
shot worlddemo-zone-main
key down W
until "Zone: Secondary" 30
key up W
until "Guest-0" 15
frames 10
shot worlddemo-zone-secondary
quit
)",
                        {"-kelLoadScene", "SampleWorldDemo", "-kelMasterPort", std::to_string(master.Port())});
    const int exit = client.Process().WaitForExit();
    ::unsetenv("ZARVO_PERMISSION_KEYS");
    ASSERT_EQ(exit, 0) << client.Output() << master.Output();
    const std::string main = client.Shown("worlddemo-zone-main");
    EXPECT_TRUE(Holds(main, "ZoneCanvas/ZoneTitle\tlabel\tZone: Main")) << main;
    EXPECT_TRUE(Holds(main, "ZoneCanvas/WorldDemoPortalLabel\tlabel\tTo the secondary zone")) << main;
    EXPECT_TRUE(Holds(main, "ZoneCanvas/MiniNameLabel\tlabel\tGuest-0")) << main;
    const std::string secondary = client.Shown("worlddemo-zone-secondary");
    EXPECT_TRUE(Holds(secondary, "ZoneCanvas/ZoneTitle\tlabel\tZone: Secondary")) << secondary;
    EXPECT_TRUE(Holds(secondary, "ZoneCanvas/MiniNameLabel\tlabel\tGuest-0")) << secondary;
    // Each zone server confirmed the client's token with the master and took the player in;
    // the second placed it where the portal said.
    EXPECT_TRUE(master.WaitForOutput("'Guest-0' entered the zone 'Main'")) << master.Output();
    EXPECT_TRUE(master.WaitForOutput("'Guest-0' entered the zone 'Secondary'")) << master.Output();
    EXPECT_TRUE(master.WaitForOutput("'Guest-0' arrives at 3,1.05,-4")) << master.Output();
    for (const char* name : {"worlddemo-zone-main", "worlddemo-zone-secondary"}) {
        const auto shot = client.Shot(name);
        const int off = DifferingPixels(shot, name);
        EXPECT_GE(off, 0) << name << ": no reference image";
        EXPECT_LE(off, AllowedDifference(shot)) << name;
    }
}

}  // namespace
}  // namespace systemtest
