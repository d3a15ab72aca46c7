#pragma once
// The confirmation or reset codes this master run handed out, by lower-cased
// e-mail address: when each was issued and how many wrong attempts it met. The
// store keeps the code itself; a stored code is accepted only while it is live
// here: issued by this run less than `lifetimeSeconds` ago (on the injected
// clock) and met by fewer than `maxWrongAttempts` wrong attempts. A code issued
// before a restart is therefore never accepted: the user asks for a new one. A
// new code for an address starts afresh.
//
// Entries exist only for addresses of accounts, and ended ones are dropped
// whenever a code is issued. Main loop only.
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/time/RealClock.hpp"

namespace zarvo {

class IssuedCodes {
public:
    IssuedCodes(std::shared_ptr<const engine::RealClock> clock, double lifetimeSeconds, int maxWrongAttempts);

    void Issue(const std::string& address);
    bool IsLive(const std::string& address) const;
    // Counts a wrong attempt; the code ends at the last one allowed.
    void Wrong(const std::string& address);
    // The code was used: it ends.
    void Use(const std::string& address) { codes_.erase(address); }

    std::size_t Size() const { return codes_.size(); }

private:
    struct Code {
        double issuedAt = 0;
        int wrongAttempts = 0;
    };

    std::shared_ptr<const engine::RealClock> clock_;
    double lifetime_;
    int maxWrong_;
    std::unordered_map<std::string, Code> codes_;
};

}  // namespace zarvo
