#pragma once
// The game's rule for chat channels named after a guild: such a channel admits only that
// guild's members. Registered in the store registry (Kel::Server().DbAccessors) by the
// game's database factory; its answer comes later, on the main loop.
#include <functional>
#include <string>

#include "framework/master/accounts/StoreResult.hpp"

namespace zarvo {

class IGuildChannels {
public:
    virtual ~IGuildChannels() = default;

    // true when no guild has the channel's name, or when the account of that user name
    // has a character in that guild.
    virtual void MayJoin(const std::string& username, const std::string& channel,
                         std::function<void(StoreResult<bool>)> done) = 0;
};

}  // namespace zarvo
