/*
 * Drives the restart schedule of map servers with times passed in as plain numbers, so nothing
 * waits on a real clock. Started and Ended report a server's life, Ended returns the delay before
 * its next start, and TakeDue hands out the scenes whose time has come. Hold takes a scene out of
 * that schedule until TakeReleased is given a different content.
 */
#include "zones/MapRestarts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo {
namespace {

using Scenes = std::vector<std::string>;

TEST(MapRestartsTest, TheDelayDoublesToItsLongestAndALongRunResetsIt) {
    MapRestarts restarts;
    // Each server starts when it is due and ends at once: 1, 2, 4, ... 60, 60.
    struct Step {
        double endsAt;
        double delay;
    };
    // Each end is the previous end plus its delay: 31 + 32 = 63, where the doubled 64 is cut to
    // 60, and 63 + 60 = 123.
    const Step steps[] = {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {15, 16}, {31, 32}, {63, 60}, {123, 60}};
    restarts.Started("Field", 0);
    for (const Step& step : steps) {
        EXPECT_EQ(restarts.Ended("Field", step.endsAt), step.delay) << step.endsAt;
        EXPECT_EQ(restarts.TakeDue(step.endsAt + step.delay - 0.01), Scenes{}) << step.endsAt;
        EXPECT_EQ(restarts.TakeDue(step.endsAt + step.delay), Scenes{"Field"}) << step.endsAt;
        EXPECT_EQ(restarts.TakeDue(step.endsAt + step.delay), Scenes{}) << "taken once";
        restarts.Started("Field", step.endsAt + step.delay);
    }
    // Five minutes of running start the count again; just under them do not.
    restarts.Started("Field", 1000);
    EXPECT_EQ(restarts.Ended("Field", 1000 + MapRestarts::ResetAfter - 1), 60);
    restarts.Started("Field", 2000);
    EXPECT_EQ(restarts.Ended("Field", 2000 + MapRestarts::ResetAfter), 1);
    restarts.Started("Field", 2301);
    // The reset run counted as the first failure, so an immediate end now gives 2.
    EXPECT_EQ(restarts.Ended("Field", 2301), 2);

    // Scenes count apart.
    restarts.Started("Village", 2301);
    EXPECT_EQ(restarts.Ended("Village", 2301), 1);
    // Field is due at 2303 and Village at 2302, so the list does not follow the due times.
    EXPECT_EQ(restarts.TakeDue(3000), (Scenes{"Field", "Village"}));
}

TEST(MapRestartsTest, ARefusedContentIsHeldUntilItChanges) {
    MapRestarts restarts;
    restarts.Started("Field", 0);
    restarts.Ended("Field", 0);
    restarts.Hold("Field", "content-a");  // the pending restart is dropped
    EXPECT_TRUE(restarts.IsHeld("Field"));
    EXPECT_EQ(restarts.TakeDue(1e9), Scenes{});
    EXPECT_EQ(restarts.TakeReleased("content-a"), Scenes{});
    EXPECT_EQ(restarts.TakeReleased("content-b"), Scenes{"Field"});
    EXPECT_FALSE(restarts.HasHeld());
    EXPECT_EQ(restarts.TakeReleased("content-c"), Scenes{});
}

}  // namespace
}  // namespace zarvo
