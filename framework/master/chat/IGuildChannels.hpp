#pragma once
// The game's rule for chat channels named after a guild: such a channel admits only the
// characters of that guild. Registered in the store registry (Kel::Server().DbAccessors) by the
// game's database factory; its answer comes later, on the main loop.
#include <functional>
#include <string>

#include "framework/master/accounts/StoreResult.hpp"

namespace zarvo {

class IGuildChannels {
public:
    virtual ~IGuildChannels() = default;

    // true when no guild has the channel's name, or when the character of that name belongs
    // to that guild.
    virtual void MayJoin(const std::string& character, const std::string& channel,
                         std::function<void(StoreResult<bool>)> done) = 0;
};

}  // namespace zarvo
