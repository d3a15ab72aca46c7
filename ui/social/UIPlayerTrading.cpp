/*
 * Runs the client side of a trade between the local player and its target. Refresh first decides
 * whether a trade is on; if not, LeaveTrade hides the window and clears the gold state, otherwise
 * both offers are drawn from the two players. Own gold travels the other way: typing is parsed,
 * clamped, written back and sent when it changed. `sentGold_` links these paths, as the record of
 * the last amount sent in this trade.
 */
#include "ui/social/UIPlayerTrading.hpp"

#include <algorithm>
#include <charconv>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "player/Player.hpp"
#include "replication/PlayerRemotes.hpp"
#include "ui/kit/PanelCommands.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo {
namespace {

constexpr const char* kTrading = "TRADING";

void Clickable(engine::Button* button, bool clickable) {
    if (button) button->interactable = clickable;
}

// Offers hold inventory indices, not items. Null means an index outside the inventory or an empty
// stack. The pointer leads into the player's inventory, so use it before that can change.
const ItemSlot* OfferedItem(const Player& player, std::int32_t index) {
    const auto& inventory = player.inventory();
    if (index < 0 || static_cast<std::size_t>(index) >= inventory.size()) return nullptr;
    const ItemSlot& slot = inventory[static_cast<std::size_t>(index)];
    return slot.amount >= 1 ? &slot : nullptr;
}

// Balances the list to the player's offer and draws it; own slots drag while `dragable`.
void ShowOffer(const std::string& slotTemplate, engine::GameObject* content, const Player& player, bool own,
               bool dragable) {
    if (!content) return;
    const auto& offer = player.tradeOfferItems();
    const std::size_t count = UIUtils::BalanceInstances(slotTemplate, offer.size(), *content);
    // Bounded by both sizes, since `offer` is indexed with the same i as the slot copies.
    for (std::size_t i = 0; i < count && i < offer.size(); ++i) {
        auto* slot = content->Child(i).GetComponent<UIPlayerTradingSlot>();
        if (!slot) continue;
        const ItemSlot* item = OfferedItem(player, offer[i]);
        slot->Show(item);
        if (slot->dragAndDropable) {
            slot->dragAndDropable->dragable = own && item && dragable;
            // The partner's slots accept neither drags nor drops.
            slot->dragAndDropable->dropable = own;
        }
    }
}

}  // namespace

const std::string& UIPlayerTradeRequest::Asker(const Player& player) const {
    static const std::string none;
    // An open trade hides any pending request behind an empty name. The name is static because the
    // method returns a reference.
    return player.state() != kTrading ? player.tradeRequestFrom() : none;
}
void UIPlayerTradeRequest::Accept() const { PanelCommands::SendLocal(player_wire::kCmdTradeRequestAccept); }
void UIPlayerTradeRequest::Decline() const { PanelCommands::SendLocal(player_wire::kCmdTradeRequestDecline); }

void UIPlayerTradingSlot::Show(const ItemSlot* item) {
    const ScriptableItem* data = item ? item->item.data() : nullptr;
    if (tooltip) {
        if (tooltip->Enabled() != (item != nullptr)) tooltip->SetEnabled(item != nullptr);
        tooltip->text = item ? item->ToolTip() : "";
    }
    if (image) image->color = item ? engine::Color::White() : engine::Color::Clear();
    // An item without data keeps its tooltip and amount but gets an empty sprite path.
    UIUtils::SetSprite(image, data ? UIUtils::IconPath(data->image) : "");
    // A single item shows no overlay, though its "1" is still written to the label.
    UIUtils::SetShown(amountOverlay, item && item->amount > 1);
    UIUtils::SetText(amountText, item ? std::to_string(item->amount) : "");
}

std::string_view UIPlayerTrading::StatusText(TradeStatus status) {
    switch (status) {
        case TradeStatus::Locked: return "[확정됨]";
        case TradeStatus::Accepted: return "[수락됨]";
        case TradeStatus::Free: break;
    }
    return "";
}

std::int64_t UIPlayerTrading::ParseGold(std::string_view text, std::int64_t gold) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so "12a" yields 12 without an error;
    // requiring the end of the text turns it into 0.
    if (error != std::errc() || end != text.data() + text.size()) value = 0;
    // With 100 gold, "250" becomes 100 and "-5" becomes 0. Raising a negative `gold` to 0 keeps
    // the upper bound from falling below the lower one, which clamp does not allow.
    return std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(gold, 0));
}

void UIPlayerTrading::Refresh(Player& player) {
    Entity* target = player.target();
    if (player.state() != kTrading || !target || target->Kind() != EntityKind::Player) {
        LeaveTrade();
        return;
    }
    // The cast relies on the Kind test above; keep that test ahead of any use of the partner.
    const auto& partner = static_cast<const Player&>(*target);
    SetShown(true);
    UIUtils::SetShown(inventoryPanel, true);

    UIUtils::SetText(otherStatusText, std::string(StatusText(partner.tradeStatus())));
    if (otherGoldInput) {
        otherGoldInput->interactable = false;
        otherGoldInput->SetTextWithoutNotify(std::to_string(partner.tradeOfferGold()));
    }
    ShowOffer(slotTemplate, otherContent, partner, false, false);

    const bool free = player.tradeStatus() == TradeStatus::Free;
    UIUtils::SetText(myStatusText, std::string(StatusText(player.tradeStatus())));
    if (myGoldInput) {
        myGoldInput->interactable = free;
        // While Free the field is left to the player, because writing the offer's gold here could
        // undo typing the record does not yet reflect. Once locked or accepted, the listener goes
        // and the recorded offer is shown.
        if (free)
            Extensions::SetListener(myGoldInput->onValueChanged, [this](const std::string& text) { OnGoldTyped(text); });
        else {
            myGoldInput->onValueChanged.Clear();
            myGoldInput->SetTextWithoutNotify(std::to_string(player.tradeOfferGold()));
        }
    }
    ShowOffer(slotTemplate, myContent, player, true, free);

    Clickable(lockButton, free);
    // Stays clickable if the partner accepted first, since Accepted is not Free either.
    Clickable(acceptButton, player.tradeStatus() == TradeStatus::Locked && partner.tradeStatus() != TradeStatus::Free);
    if (lockButton)
        Extensions::SetListener(lockButton->onClick, [] { PanelCommands::SendLocal(player_wire::kCmdTradeOfferLock); });
    if (acceptButton)
        Extensions::SetListener(acceptButton->onClick,
                                [] { PanelCommands::SendLocal(player_wire::kCmdTradeOfferAccept); });
    if (cancelButton)
        Extensions::SetListener(cancelButton->onClick, [] { PanelCommands::SendLocal(player_wire::kCmdTradeCancel); });
}

void UIPlayerTrading::OnGoldTyped(const std::string& text) {
    Player* player = ClientUtils::ClientLocalPlayer();
    if (!player || !myGoldInput) return;
    const std::int64_t amount = ParseGold(text, player->gold());
    // Written without notifying, or the change event would call this method again.
    myGoldInput->SetTextWithoutNotify(std::to_string(amount));
    // Filters repeats after clamping: with 100 gold, "250" sends 100, and a following "1005" also
    // clamps to 100 and sends nothing.
    if (amount == sentGold_) return;
    sentGold_ = amount;
    PanelCommands::Send(player_wire::kCmdTradeOfferGold, *player, amount);
}

// Runs on every Refresh outside a trade, hidden or not, so it must stay harmless when repeated.
// Resetting `sentGold_` lets the next trade send the same amount again.
void UIPlayerTrading::LeaveTrade() {
    SetShown(false);
    sentGold_ = 0;
    if (myGoldInput) myGoldInput->SetTextWithoutNotify("0");
}

}  // namespace zarvo
