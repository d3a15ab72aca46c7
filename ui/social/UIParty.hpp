#pragma once
// The local player's party: the party window, the HUD list of the other members and the
// invitation pop-up. The party record arrives from the server; the first member is the
// master. Live values of a member (class icon, level, guild, health, mana, position) show
// only while it is present on this server (Player::onlinePlayers).
//
// UIParty (hot key P): "<count>" of "8", one row per member with the master mark on the
// first, and an action button: "Dismiss" on the master's own row, "Leave" on a member's
// own row, "Kick" (member index) on other rows for the master, hidden otherwise. The share
// toggles are interactable for the master only; writing the party's flags into them never
// fires their listeners, so no command echoes back. Hidden without a local player.
//
// UIPartyHUD shows while the player is in a party: the other members, each faded by
// `alphaCurve` at distance / the member's visibility range (ratio 1 for a range below 1;
// an absent member is at an infinite distance, measured against the local player's range).
// The opacity replaces the alpha of the icon (one that shows a sprite; one without stays
// clear) and of every image under both sliders. A click on a present member targets it.
//
// UIPartyInvite shows while partyInviteFrom is set: the inviter, accept and decline.
// Main loop only.
#include <string>
#include <vector>

#include "engine/base/Vector2.hpp"
#include "ui/kit/UIPanel.hpp"
#include "ui/social/UIRequestPopup.hpp"

namespace engine {
class Button;
class Image;
class Label;
class Slider;
class Toggle;
}  // namespace engine

namespace zarvo {

// An opacity by distance ratio: keys (ratio, opacity) in rising ratio, straight lines
// between them, the first key's value before it and the last key's after it (infinity
// included; NaN reads as infinity). No keys: fully opaque.
struct FadeCurve {
    static float Evaluate(const std::vector<engine::Vector2>& keys, float ratio);
    // distance / range, or 1 for a range below 1.
    static float Ratio(float distance, float range);
};

class UIPartyMemberSlot : public engine::Component {
public:
    engine::Image* icon = nullptr;
    engine::Label* nameText = nullptr;
    engine::Image* masterIndicatorImage = nullptr;
    engine::Label* levelText = nullptr;
    engine::Label* guildText = nullptr;
    engine::Button* actionButton = nullptr;
    engine::Slider* healthSlider = nullptr;
    engine::Slider* manaSlider = nullptr;
};

class UIParty : public UIPanel {
public:
    UIParty() { hotKey = engine::Key::P; }

    engine::Label* currentCapacityText = nullptr;
    engine::Label* maximumCapacityText = nullptr;
    std::string slotTemplate;
    engine::GameObject* memberContent = nullptr;
    engine::Toggle* experienceShareToggle = nullptr;
    engine::Toggle* goldShareToggle = nullptr;

protected:
    void Refresh(Player& player) override;
    void WithoutPlayer() override { SetShown(false); }
};

class UIPartyHUDMemberSlot : public engine::Component {
public:
    engine::Button* backgroundButton = nullptr;
    engine::Image* icon = nullptr;
    engine::Label* nameText = nullptr;
    engine::Image* masterIndicatorImage = nullptr;
    engine::Slider* healthSlider = nullptr;
    engine::Image* healthDistanceImage = nullptr;
    engine::Slider* manaSlider = nullptr;
    engine::Image* manaDistanceImage = nullptr;
};

class UIPartyHUD : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* memberContent = nullptr;
    std::vector<engine::Vector2> alphaCurve;

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

class UIPartyInvite : public UIRequestPopup {
protected:
    const std::string& Asker(const Player& player) const override;
    void Accept() const override;
    void Decline() const override;
};

}  // namespace zarvo
