/*
 * Draws the party window and the HUD from the party record, joined by name with the players online
 * here. Both panels balance their rows first and then fill them; a name not found online still
 * gets a row, but its live values are not written. Row actions and share toggles only send
 * commands, so the display changes when the record does. In the HUD, distance becomes a ratio, the
 * ratio an opacity, and the opacity is applied last, over colours set earlier in the same row.
 */
#include "ui/social/UIParty.hpp"

#include <cmath>
#include <limits>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"
#include "player/Player.hpp"
#include "player/social/Parties.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelBinding.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/services/WorldNetwork.hpp"

namespace zarvo {
namespace {

// Returns a reference into the party record, or to a static empty list, so callers should use it
// within one Refresh and not keep it.
const std::vector<std::string>& Members(const Player& player) {
    static const std::vector<std::string> none;
    return player.party.members ? *player.party.members : none;
}

Player* Present(const std::string& name) {
    const auto& online = Player::onlinePlayers();
    const auto it = online.find(name);
    return it == online.end() ? nullptr : it->second;
}

void ShowImage(engine::Image* image, bool shown) {
    if (image) UIUtils::SetShown(&image->Owner(), shown);
}

// The member's class icon of the icon atlas in opaque white; nothing, fully transparent,
// for a class without one.
void ShowClassIcon(engine::Image* image, const std::string& icon) {
    if (!image) return;
    image->sprite = UIUtils::ClassIcon(icon);
    // Resets the alpha as well, so the HUD must apply its fade after this call.
    image->color = image->sprite ? engine::Color::White() : engine::Color::Clear();
}

// The row's action for the local player: none, or its caption and what it sends.
void BindAction(engine::Button* button, std::size_t row, const std::string& member, const Player& player) {
    if (!button) return;
    const std::string& self = player.Name();
    const bool master = Parties::IsLeader(player);
    const char* caption = nullptr;
    // Index 0 is the master's place. For members A, B, C led by A, A sees Dismiss, Kick, Kick,
    // while B sees no button, Leave, no button.
    if (row == 0 && member == self) {
        caption = "Dismiss";
        Extensions::SetListener(button->onClick, [] { PanelCommands::SendLocal(player_wire::kCmdPartyDismiss); });
    } else if (row > 0 && member == self) {
        caption = "Leave";
        Extensions::SetListener(button->onClick, [] { PanelCommands::SendLocal(player_wire::kCmdPartyLeave); });
    } else if (row > 0 && master) {
        caption = "Kick";
        Extensions::SetListener(button->onClick, [index = static_cast<std::int32_t>(row)] {
            PanelCommands::SendLocal(player_wire::kCmdPartyKick, index);
        });
    }
    // Rows are reused, so the button is hidden or shown on every pass; a listener left from an
    // earlier role cannot be clicked while its button is hidden.
    UIUtils::SetShown(&button->Owner(), caption != nullptr);
    if (caption) SetCaption(button, caption);
}

// Writes the party's flag without firing, then binds the user's change to its command.
template <class Command>
void BindShare(engine::Toggle* toggle, bool value, bool master, const Command& command) {
    if (!toggle) return;
    toggle->interactable = master;
    toggle->onValueChanged.Clear();
    // Puts the toggle back to the record's value on each Refresh, so a user's change stays visible
    // only once the record carries it.
    toggle->SetIsOnWithoutNotify(value);
    // Holds the command by reference, so it must outlive the listener; pass a lasting constant, as
    // both callers do, not a temporary.
    Extensions::SetListener(toggle->onValueChanged, [&command](bool on) { PanelCommands::SendLocal(command, on); });
}

void SetAlpha(engine::Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

// Walks the whole subtree, root included, because a slider's visible parts are images on its
// descendants.
void SetAlphaUnder(engine::GameObject& root, float alpha) {
    if (auto* image = root.GetComponent<engine::Image>()) SetAlpha(image, alpha);
    for (std::size_t i = 0; i < root.ChildCount(); ++i) SetAlphaUnder(root.Child(i), alpha);
}

}  // namespace

// For keys (0.5, 1) and (1, 0.2), a ratio of 0.75 lies halfway: 1 + (0.2 - 1) * 0.25 / 0.5 = 0.6.
float FadeCurve::Evaluate(const std::vector<engine::Vector2>& keys, float ratio) {
    if (keys.empty()) return 1;
    // NaN has to be caught here: every comparison with it is false, so the loop would interpolate
    // and return NaN. Infinity passes the second test.
    if (std::isnan(ratio) || ratio >= keys.back().x) return keys.back().y;
    if (ratio <= keys.front().x) return keys.front().y;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const engine::Vector2 a = keys[i - 1], b = keys[i];
        if (ratio > b.x) continue;
        // The width test prevents a division by zero or by a negative width if keys are out of
        // order. Two inner keys with the same ratio make a step: the earlier one applies at that
        // ratio, the later one just beyond it.
        return b.x > a.x ? a.y + (b.y - a.y) * (ratio - a.x) / (b.x - a.x) : b.y;
    }
    return keys.back().y;
}

// The test also keeps a zero range from dividing. Distance 30 in range 60 gives 0.5; an infinite
// distance stays infinite for a range of 1 or more.
float FadeCurve::Ratio(float distance, float range) { return range < 1 ? 1.0f : distance / range; }

void UIParty::Refresh(Player& player) {
    const auto& members = Members(player);
    UIUtils::SetText(currentCapacityText, std::to_string(members.size()));
    UIUtils::SetText(maximumCapacityText, std::to_string(Party::Capacity));
    const auto row = [&](UIPartyMemberSlot& slot, std::size_t i) {
        UIUtils::SetText(slot.nameText, members[i]);
        ShowImage(slot.masterIndicatorImage, i == 0);
        if (const Player* member = Present(members[i])) {
            ShowClassIcon(slot.icon, member->classIcon);
            UIUtils::SetText(slot.levelText, std::to_string(member->level()));
            UIUtils::SetText(slot.guildText, member->guildName());
            UIUtils::SetSlider(slot.healthSlider, member->HealthPercent());
            UIUtils::SetSlider(slot.manaSlider, member->ManaPercent());
        }
        // Outside the presence test, so the master can also kick a member who is not on this
        // server.
        BindAction(slot.actionButton, i, members[i], player);
    };
    ForEachRow<UIPartyMemberSlot>(slotTemplate, members.size(), memberContent, row);
    const bool master = Parties::IsLeader(player);
    BindShare(experienceShareToggle, player.party.shareExperience, master, player_wire::kCmdPartySetExperienceShare);
    BindShare(goldShareToggle, player.party.shareGold, master, player_wire::kCmdPartySetGoldShare);
}

void UIPartyHUD::Refresh(Player& player) {
    const bool inParty = Parties::InParty(player);
    // The panel refreshes while hidden, which lets this line bring it back when a party forms.
    SetShown(inParty);
    if (!inParty) return;
    // Keeps indices into the full list, not names, so the master is still recognised after the
    // local player is left out. Seen by B, members A, B, C give {0, 2}: row 0 is the master, row 1
    // is C.
    std::vector<std::size_t> others;
    const auto& members = Members(player);
    for (std::size_t i = 0; i < members.size(); ++i)
        if (members[i] != player.Name()) others.push_back(i);
    ForEachRow<UIPartyHUDMemberSlot>(
        slotTemplate, others.size(), memberContent, [&](UIPartyHUDMemberSlot& slot, std::size_t row) {
            const std::string& name = members[others[row]];
            UIUtils::SetText(slot.nameText, name);
            ShowImage(slot.masterIndicatorImage, others[row] == 0);
            // These starting values stand for an absent member: with a local range of 1 or more
            // the ratio is infinite and the last key's opacity applies.
            float distance = std::numeric_limits<float>::infinity();
            float range = player.VisRange();
            if (Player* member = Present(name)) {
                ShowClassIcon(slot.icon, member->classIcon);
                UIUtils::SetSlider(slot.healthSlider, member->HealthPercent());
                UIUtils::SetSlider(slot.manaSlider, member->ManaPercent());
                // The listener keeps a network id rather than the member pointer, so a click after
                // the member has left does not touch a dead object.
                if (slot.backgroundButton)
                    Extensions::SetListener(slot.backgroundButton->onClick,
                                            [handle = ObjectHandle{WorldNetwork::Get().NetId(member->Owner())}] {
                                                PanelCommands::SendLocal(player_wire::kCmdSetTarget, handle);
                                            });
                distance = (member->Owner().Position() - player.Owner().Position()).Magnitude();
                range = member->VisRange();
            }
            const float alpha = FadeCurve::Evaluate(alphaCurve, FadeCurve::Ratio(distance, range));
            // An icon without a sprite stays clear: with any alpha it would draw a plain box.
            if (slot.icon && slot.icon->sprite) SetAlpha(slot.icon, alpha);
            if (slot.healthSlider) SetAlphaUnder(slot.healthSlider->Owner(), alpha);
            if (slot.manaSlider) SetAlphaUnder(slot.manaSlider->Owner(), alpha);
        });
}

const std::string& UIPartyInvite::Asker(const Player& player) const { return player.partyInviteFrom(); }
void UIPartyInvite::Accept() const { PanelCommands::SendLocal(player_wire::kCmdPartyInviteAccept); }
void UIPartyInvite::Decline() const { PanelCommands::SendLocal(player_wire::kCmdPartyInviteDecline); }

}  // namespace zarvo
