#pragma once
// The notice line of the player's chat on its own client (the information channel, no
// sender): the death notice, "Guild name invalid!", the coin-order line. The chat
// component implements it on the map server. Main loop only.
#include <string>

namespace zarvo {

class Player;

class IPlayerChat {
public:
    virtual ~IPlayerChat() = default;
    virtual void TargetMsgInfo(Player& player, const std::string& message) = 0;
};

}  // namespace zarvo
