/*
 * Tracks issue time and wrong attempts per address and works out on each query whether a code
 * still counts, so expiry needs no timer.
 */
#include "framework/master/accounts/IssuedCodes.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace zarvo {

// A limit below 1 becomes 1; with 0 even an untried code would never be live.
IssuedCodes::IssuedCodes(std::shared_ptr<const engine::RealClock> clock, double lifetimeSeconds, int maxWrongAttempts)
    : clock_(std::move(clock)), lifetime_(lifetimeSeconds), maxWrong_(std::max(maxWrongAttempts, 1)) {
    if (!clock_) throw std::invalid_argument("issued codes need a clock");
}

void IssuedCodes::Issue(const std::string& address) {
    const double now = clock_->Now();
    // With a lifetime of 600, an entry issued at 1000 goes at 1600, the moment IsLive turns false.
    std::erase_if(codes_, [&](const auto& item) { return now - item.second.issuedAt >= lifetime_; });
    codes_[address] = Code{now, 0};
}

bool IssuedCodes::IsLive(const std::string& address) const {
    const auto it = codes_.find(address);
    return it != codes_.end() && clock_->Now() - it->second.issuedAt < lifetime_ &&
           it->second.wrongAttempts < maxWrong_;
}

void IssuedCodes::Wrong(const std::string& address) {
    const auto it = codes_.find(address);
    if (it == codes_.end()) return;
    if (++it->second.wrongAttempts >= maxWrong_) codes_.erase(it);
}

}  // namespace zarvo
