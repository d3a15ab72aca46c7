/*
 * Keeps a growing restart delay for each scene, queues ended scenes until they are due and parks
 * those held for their content.
 */
#include "zones/MapRestarts.hpp"

#include <algorithm>

namespace zarvo {

void MapRestarts::Started(const std::string& scene, double now) { scenes_[scene].startedAt = now; }

double MapRestarts::Ended(const std::string& scene, double now) {
    Scene& state = scenes_[scene];
    // The reset comes before the delay is read and the doubling after: short runs give 1, 2, 4, 8,
    // 16, 32, 60, 60, and a run of 300 seconds gives 1 again.
    if (now - state.startedAt >= ResetAfter) state.delay = FirstDelay;
    const double delay = state.delay;
    state.delay = std::min(state.delay * 2, LongestDelay);
    due_[scene] = now + delay;
    return delay;
}

void MapRestarts::Hold(const std::string& scene, std::string content) {
    // Dropping the pending time keeps TakeDue from returning a held scene.
    due_.erase(scene);
    held_[scene] = std::move(content);
}

std::vector<std::string> MapRestarts::TakeDue(double now) {
    std::vector<std::string> due;
    for (auto it = due_.begin(); it != due_.end();) {
        if (it->second <= now) {
            due.push_back(it->first);
            it = due_.erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

std::vector<std::string> MapRestarts::TakeReleased(const std::string& content) {
    std::vector<std::string> released;
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second != content) {
            released.push_back(it->first);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    return released;
}

}  // namespace zarvo
