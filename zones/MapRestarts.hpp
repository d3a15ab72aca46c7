#pragma once
// When the master asks again for a map server whose process ended.
//
// Each scene's delay starts at FirstDelay and doubles after every end, up to LongestDelay;
// a server that ran ResetAfter or longer before it ended starts the count again. A scene
// whose server refused its content at start is held: it is not asked for again until
// the content changes (its fingerprint differs from the one at the refusal) or the
// master restarts. Times are seconds of one clock chosen by the caller (the frame
// loop's, a manual one in tests). Main loop only.
#include <map>
#include <string>
#include <vector>

namespace zarvo {

class MapRestarts {
public:
    static constexpr double FirstDelay = 1;
    static constexpr double LongestDelay = 60;
    static constexpr double ResetAfter = 300;

    // The scene's server was asked for at `now`.
    void Started(const std::string& scene, double now);
    // Its process ended at `now`: the delay after which it is due again.
    double Ended(const std::string& scene, double now);
    // Its process refused the content whose fingerprint is `content`.
    void Hold(const std::string& scene, std::string content);

    // The scenes due at `now`, in name order; they are no longer pending.
    std::vector<std::string> TakeDue(double now);
    // The held scenes whose content differs from `content` now; they are no longer held.
    std::vector<std::string> TakeReleased(const std::string& content);
    bool IsHeld(const std::string& scene) const { return held_.contains(scene); }
    bool HasHeld() const { return !held_.empty(); }

private:
    struct Scene {
        double delay = FirstDelay;
        double startedAt = 0;
    };
    std::map<std::string, Scene> scenes_;
    std::map<std::string, double> due_;
    std::map<std::string, std::string> held_;
};

}  // namespace zarvo
