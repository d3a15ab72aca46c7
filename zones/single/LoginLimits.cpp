/*
 * Keeps the times of failed logins and new accounts in per-key queues, which Recent trims and
 * counts whenever a limit is checked.
 */
#include "zones/single/LoginLimits.hpp"

namespace zarvo::single {

std::size_t LoginLimits::Recent(Table& table, const std::string& key, double window, double now) {
    const auto it = table.find(key);
    if (it == table.end()) return 0;
    // Trimming from the front relies on times being added in rising order. With a window of 60 at
    // time 100, an entry at 40 is dropped and one at 41 still counts.
    auto& times = it->second;
    while (!times.empty() && times.front() <= now - window) times.pop_front();
    if (times.empty()) {
        table.erase(it);
        return 0;
    }
    return times.size();
}

bool LoginLimits::Blocked(const std::string& address, const std::string& account, double now) {
    // A negative setting acts as 0, which blocks every login because even no failures reach the
    // limit.
    const auto limit = static_cast<std::size_t>(maxFailures < 0 ? 0 : maxFailures);
    return Recent(failedByAddress_, address, failureWindow, now) >= limit ||
           Recent(failedByAccount_, account, failureWindow, now) >= limit;
}

void LoginLimits::Failed(const std::string& address, const std::string& account, double now) {
    failedByAddress_[address].push_back(now);
    failedByAccount_[account].push_back(now);
}

bool LoginLimits::MayCreate(const std::string& address, double now) {
    const auto limit = static_cast<std::size_t>(maxNewAccounts < 0 ? 0 : maxNewAccounts);
    // With a limit of 3, the third account is allowed and the fourth refused.
    return Recent(createdByAddress_, address, newAccountWindow, now) < limit;
}

void LoginLimits::Created(const std::string& address, double now) { createdByAddress_[address].push_back(now); }

}  // namespace zarvo::single
