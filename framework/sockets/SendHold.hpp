#pragma once
// The frames a WebSocket peer holds back while its connection opens and for a short
// hold after it opened, so that the other end has its handlers in place before they
// arrive. Held frames go out in the order they were sent, before any frame sent after
// the hold ended. Main loop only.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zarvo {

class SendHold {
public:
    // Seconds of real (unscaled) time from any fixed origin, never going back.
    using Clock = std::function<double()>;
    static constexpr double DefaultSeconds = 0.2;

    // The frame loop's real time (engine::Time::RealtimeSinceStartup), the default.
    static double RealTime();

    // Holding from construction; the hold's end is set by Start.
    SendHold() = default;

    bool Holding() const { return holding_; }
    // Sets the end of the hold `seconds` after `now`; a hold of 0 or less is due at once.
    void Start(double now, double seconds);
    // True while holding, once Start has been called and its end has come.
    bool Due(double now) const { return holding_ && end_ && now >= *end_; }

    void Add(std::vector<std::uint8_t> frame) { frames_.push_back(std::move(frame)); }
    std::size_t Count() const { return frames_.size(); }

    // Ends the hold for good and gives the held frames, oldest first.
    std::vector<std::vector<std::uint8_t>> Release();

private:
    bool holding_ = true;
    std::optional<double> end_;
    std::vector<std::vector<std::uint8_t>> frames_;
};

}  // namespace zarvo
