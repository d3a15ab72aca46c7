/*
 * Advances through the steps from Update, passing finished ones within a single call; Fail only
 * records a reason, which Update then turns into the road's end through Stop.
 */
#include "bot/BotRoad.hpp"

#include <exception>

namespace zarvo {

void BotRoad::Fail(std::string reason) {
    // The first reason is kept until Update takes it; later ones are dropped.
    if (finished_ || failurePending_) return;
    pendingFailure_ = std::move(reason);
    failurePending_ = true;
}

void BotRoad::Stop(const std::string& reason) {
    finished_ = true;
    failedStep_ = steps_[index_].name;
    print_("bot: stopped at " + failedStep_ + ": " + reason);
}

void BotRoad::Update(double now) {
    while (!finished_) {
        if (index_ >= steps_.size()) {
            finished_ = true;
            print_("bot: road finished");
            return;
        }
        BotStep& step = steps_[index_];
        if (!started_) {
            started_ = true;
            // Cleared before start runs, so a Fail made inside start survives to the check below.
            failurePending_ = false;
            deadline_ = now + step.timeoutSeconds;
            try {
                if (step.start) step.start();
            } catch (const std::exception& error) {
                return Stop(error.what());
            }
        }
        if (failurePending_) return Stop(pendingFailure_);
        StepState state = StepState::Done;
        try {
            if (step.poll) state = step.poll();
        } catch (const std::exception& error) {
            return Stop(error.what());
        }
        // Comes before the state, so a Fail during poll wins even over Done.
        if (failurePending_) return Stop(pendingFailure_);
        if (state == StepState::Failed) return Stop("failed");
        if (state == StepState::Running) {
            // Tested after polling, so a late Done still counts: started at 100 with 15 seconds, a
            // step still Running past 115 stops.
            if (now > deadline_)
                Stop("timed out after " + std::to_string(static_cast<int>(step.timeoutSeconds)) + " s");
            return;
        }
        ++index_;
        started_ = false;
    }
}

}  // namespace zarvo
