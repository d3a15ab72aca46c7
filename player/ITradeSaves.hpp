#pragma once
// What the player needs once a trade exchanged items or gold: both characters saved at once,
// in one transaction, so that a crash leaves both as they were before the trade or both as
// they are after it, and an item that changed hands exists once. Saves that follow are
// queued behind this one, so none of them can commit without it. Main loop only.
namespace zarvo {

class Player;

class ITradeSaves {
public:
    virtual ~ITradeSaves() = default;
    virtual void SaveTraded(Player& a, Player& b) = 0;
};

}  // namespace zarvo
