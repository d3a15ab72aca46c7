#pragma once
// A small step machine for the bot: steps run one after the other, each started once and
// then polled once per frame until it reports Done or Failed or its time-out passes; the
// first step that fails or times out ends the road. Update never blocks: a step that waits
// for an answer keeps reporting Running. Callbacks of a step may call Fail at any time;
// the failure is taken at the next Update. Every outcome is printed as one line through
// the printer. Main loop only.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zarvo {

enum class StepState { Running, Done, Failed };

struct BotStep {
    std::string name;
    double timeoutSeconds = 10;
    std::function<void()> start;      // may be empty
    std::function<StepState()> poll;  // empty: done once started
};

class BotRoad {
public:
    using Printer = std::function<void(const std::string&)>;
    explicit BotRoad(Printer print) : print_(std::move(print)) {}

    void Add(BotStep step) { steps_.push_back(std::move(step)); }
    // Fails the running step with a reason (an answer that refused it).
    void Fail(std::string reason);

    // One frame at `now` seconds on the caller's clock.
    void Update(double now);

    bool Finished() const { return finished_; }
    bool Succeeded() const { return finished_ && failedStep_.empty(); }
    // The step that ended the road; empty while running or after success.
    const std::string& FailedStep() const { return failedStep_; }
    // The running step's name; empty when none runs.
    std::string CurrentStep() const { return started_ && !finished_ ? steps_[index_].name : std::string(); }

private:
    void Stop(const std::string& reason);

    Printer print_;
    std::vector<BotStep> steps_;
    std::size_t index_ = 0;
    bool started_ = false;
    bool finished_ = false;
    double deadline_ = 0;
    std::string pendingFailure_;
    bool failurePending_ = false;
    std::string failedStep_;
};

}  // namespace zarvo
