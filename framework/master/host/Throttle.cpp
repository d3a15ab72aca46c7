/*
 * Counts events per key in windows that open with a key's first event, and blocks the key once the
 * count reaches the limit. Take joins the check and the count, which Blocked and Count also offer
 * separately; Count prunes the table as it goes.
 */
#include "framework/master/host/Throttle.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zarvo {
namespace {

// Counts between two sweeps of ended entries: cheap enough per event, and ended
// entries never outlive a few thousand events.
constexpr std::uint32_t kSweepInterval = 1024;

}  // namespace

Throttle::Throttle(std::shared_ptr<const engine::RealClock> clock, Rule rule, std::size_t maxKeys)
    : clock_(std::move(clock)), rule_(rule), maxKeys_(std::max<std::size_t>(maxKeys, 2)) {
    if (!clock_) throw std::invalid_argument("a throttle needs a clock");
    rule_.limit = std::max(rule_.limit, 1);
}

bool Throttle::Blocked(const std::string& key) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && clock_->Now() < it->second.blockedUntil;
}

void Throttle::Count(const std::string& key) {
    const double now = clock_->Now();
    // Pruning precedes the lookup because it may erase this very key, which then starts afresh.
    if (++sinceSweep_ >= kSweepInterval || entries_.size() >= maxKeys_) Prune(now);
    Entry& entry = entries_[key];
    if (entry.count == 0 || now >= entry.windowStart + rule_.windowSeconds) {
        entry.windowStart = now;
        entry.count = 0;
    }
    // Take still admits the event that reaches the limit. With limit 3, window 10 and block 60, a
    // new key's events at 0, 4 and 9 block it until 69. The maximum never shortens a running
    // block.
    if (++entry.count >= rule_.limit)
        entry.blockedUntil =
            std::max({entry.blockedUntil, now + rule_.blockSeconds, entry.windowStart + rule_.windowSeconds});
}

bool Throttle::Take(const std::string& key) {
    if (Blocked(key)) return false;
    Count(key);
    return true;
}

void Throttle::Prune(double now) {
    sinceSweep_ = 0;
    std::erase_if(entries_, [&](const auto& item) { return item.second.End(rule_.windowSeconds) <= now; });
    if (entries_.size() < maxKeys_) return;
    // Still full of live keys: drop the half that ends soonest.
    std::vector<double> ends;
    ends.reserve(entries_.size());
    for (const auto& [key, entry] : entries_) ends.push_back(entry.End(rule_.windowSeconds));
    const auto middle = ends.begin() + static_cast<std::ptrdiff_t>(ends.size() / 2);
    std::nth_element(ends.begin(), middle, ends.end());
    const double cut = *middle;
    // Ends equal to the cut go too: of 5, 7, 8 and 9 the cut is 8 and only 9 stays.
    std::erase_if(entries_, [&](const auto& item) { return item.second.End(rule_.windowSeconds) <= cut; });
}

}  // namespace zarvo
