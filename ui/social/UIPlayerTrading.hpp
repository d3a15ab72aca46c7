#pragma once
// Trading between two players: the request pop-up and the trade window.
//
// UIPlayerTradeRequest shows while the local player has a trade request (tradeRequestFrom)
// and is not trading yet: the asker's name, accept and decline.
//
// UIPlayerTrading shows while the local player's state is "TRADING" and its target is a
// player (the partner), together with `inventoryPanel` so that items can be dragged in.
// Above: the partner's offer, read-only (slots, gold, status). Below: the own offer. Own
// slots (kind TradingSlot, named by their offer index) drag and the gold input edits only
// while the own status is Free; the typed gold is read as a whole number (anything else is
// 0), clamped to 0..the player's gold, written back without firing the input's change
// event and sent only when it differs from the last amount sent. Lock works while Free;
// accept needs the own offer Locked and the partner's not Free. Leaving the trade hides
// the window and resets the gold text to "0". The server checks every command.
// Main loop only.
#include <cstdint>
#include <string>
#include <string_view>

#include "player/social/TradeStatus.hpp"
#include "ui/kit/UIPanel.hpp"
#include "ui/social/UIRequestPopup.hpp"

namespace engine {
class Button;
class Image;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

struct ItemSlot;
class UIDragAndDropable;
class UIShowToolTip;

class UIPlayerTradeRequest : public UIRequestPopup {
protected:
    const std::string& Asker(const Player& player) const override;
    void Accept() const override;
    void Decline() const override;
};

class UIPlayerTradingSlot : public engine::Component {
public:
    UIShowToolTip* tooltip = nullptr;
    UIDragAndDropable* dragAndDropable = nullptr;
    engine::Image* image = nullptr;
    engine::GameObject* amountOverlay = nullptr;
    engine::Label* amountText = nullptr;

    // Shows the item, or nothing for none (or an empty stack).
    void Show(const ItemSlot* item);
};

class UIPlayerTrading : public UIPanel {
public:
    std::string slotTemplate;
    engine::GameObject* otherContent = nullptr;
    engine::Label* otherStatusText = nullptr;
    engine::InputField* otherGoldInput = nullptr;
    engine::GameObject* myContent = nullptr;
    engine::Label* myStatusText = nullptr;
    engine::InputField* myGoldInput = nullptr;
    engine::Button* lockButton = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::GameObject* inventoryPanel = nullptr;

    // "[확정됨]" for Locked, "[수락됨]" for Accepted, "" for Free.
    static std::string_view StatusText(TradeStatus status);
    // The typed gold: a whole number clamped to 0..gold; "", other text and an overflow are 0.
    static std::int64_t ParseGold(std::string_view text, std::int64_t gold);

protected:
    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }

private:
    void OnGoldTyped(const std::string& text);
    void LeaveTrade();

    std::int64_t sentGold_ = 0;
};

}  // namespace zarvo
