#pragma once
// Counters of events per key (an account name, a connection, an e-mail address)
// over an injected clock, to bound guessing and flooding. A key that counts
// `limit` events within one window is blocked until the window ends or, when
// the rule says so, for `blockSeconds` from its last counted event, whichever
// is later; the window starts again with the next event after it ended.
//
// Memory stays bounded: entries whose window and block have passed are dropped
// as the throttle is used, and when more than `maxKeys` are live the half that
// ends soonest is dropped (a flood of new keys then loses old counts, never
// grows the process).
//
// Main loop only; the clock is read at each call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/time/RealClock.hpp"

namespace zarvo {

class Throttle {
public:
    struct Rule {
        int limit = 1;              // events per window; the one that reaches it blocks the key
        double windowSeconds = 60;  // the window begins with the first event
        double blockSeconds = 0;    // at least this long after the event that reached the limit
    };

    Throttle(std::shared_ptr<const engine::RealClock> clock, Rule rule, std::size_t maxKeys = 65536);

    // True while the key is blocked.
    bool Blocked(const std::string& key) const;
    // Counts one event of the key.
    void Count(const std::string& key);
    // A throttled request: false when the key is blocked; otherwise counts it and
    // returns true.
    bool Take(const std::string& key);
    // Forgets the key's counts (a success, a connection that closed).
    void Forget(const std::string& key) { entries_.erase(key); }

    const Rule& Limits() const { return rule_; }
    std::size_t Keys() const { return entries_.size(); }

private:
    struct Entry {
        double windowStart = 0;
        int count = 0;
        double blockedUntil = 0;
        // When the entry no longer matters: its window and its block are over.
        double End(double window) const {
            return windowStart + window > blockedUntil ? windowStart + window : blockedUntil;
        }
    };
    void Prune(double now);

    std::shared_ptr<const engine::RealClock> clock_;
    Rule rule_;
    std::size_t maxKeys_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint32_t sinceSweep_ = 0;
};

}  // namespace zarvo
