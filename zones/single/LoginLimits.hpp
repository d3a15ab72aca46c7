#pragma once
// The single-server login's guard against guessing and account flooding: failed logins
// counted per remote address and per account name, and new accounts per address, each in
// a sliding window. The caller passes the time (seconds, any steady origin), so tests run
// on a manual clock. Main loop only.
//
//   Blocked(address, account, now)  true while the address or the account has had
//                                   maxFailures failed logins within failureWindow seconds
//   Failed(address, account, now)   counts a failed login for both
//   MayCreate(address, now)         false once the address made maxNewAccounts accounts
//                                   within newAccountWindow seconds
//   Created(address, now)           counts a new account of the address
// Entries older than their window are dropped as they are met, and an address or
// account without entries is forgotten, so the tables stay as small as the recent traffic.
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace zarvo::single {

class LoginLimits {
public:
    std::int32_t maxFailures = 5;
    double failureWindow = 60;
    std::int32_t maxNewAccounts = 3;
    double newAccountWindow = 3600;

    bool Blocked(const std::string& address, const std::string& account, double now);
    void Failed(const std::string& address, const std::string& account, double now);
    bool MayCreate(const std::string& address, double now);
    void Created(const std::string& address, double now);

private:
    using Table = std::map<std::string, std::deque<double>>;
    // The entries of `key` within `window` seconds before `now`.
    static std::size_t Recent(Table& table, const std::string& key, double window, double now);

    Table failedByAddress_, failedByAccount_, createdByAddress_;
};

}  // namespace zarvo::single
