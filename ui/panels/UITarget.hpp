#pragma once
// The selected creature: the player's queued target (nextTarget) when set, else its
// target, shown while it exists, is not the player itself and is alive: its health
// fraction and name. For another player three buttons show: trade (clickable when a trade
// with it can start), guild invite (shown while the local player is in a guild; clickable
// when the other is in none, the local player's rank may invite it, the risky-action wait
// is over and it stands within the interaction range) and party invite (clickable when the
// local player has no party or may invite into it, the other has none, the wait is over
// and it is within range). Without a local player nothing happens. Main loop only.
#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
class Slider;
}  // namespace engine

namespace zarvo {

class Entity;

class UITarget : public UIPanel {
public:
    engine::Slider* healthSlider = nullptr;
    engine::Label* nameText = nullptr;
    engine::Button* tradeButton = nullptr;
    engine::Button* guildInviteButton = nullptr;
    engine::Button* partyInviteButton = nullptr;

    // The creature the panel shows for the player, or none.
    static Entity* Shown(const Player& player);

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
