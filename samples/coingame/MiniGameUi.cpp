/*
 * Follows one player at a time through a subscription to its coin event and holds the auto-walk
 * switch. The pointer and token of the followed player change together, so a player must be
 * reported gone before it is destroyed.
 */
#include "samples/coingame/MiniGameUi.hpp"

#include <string>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "samples/coingame/MiniPlayerController.hpp"

namespace zarvo {

void MiniGameUi::Awake() {
    Instance = this;
    if (AutoWalkButton) clickToken_ = AutoWalkButton->onClick.Subscribe([this] { ToggleAutoWalk(); });
}

void MiniGameUi::OnDestroy() {
    if (AutoWalkButton && clickToken_) AutoWalkButton->onClick.Unsubscribe(clickToken_);
    if (player_ && coinsToken_) player_->CoinsChanged.Unsubscribe(coinsToken_);
    // A newer instance may have taken the place already and must stay.
    if (Instance == this) Instance = nullptr;
}

void MiniGameUi::OnPlayerSpawned(MiniPlayerController& player) {
    // Without this the former player would keep a callback into this object whose token is lost.
    if (player_ && coinsToken_) player_->CoinsChanged.Unsubscribe(coinsToken_);
    player_ = &player;
    coinsToken_ = player.CoinsChanged.Subscribe([this] {
        if (Coins && player_) Coins->text = std::to_string(player_->Coins);
    });
    // A change may have come with the player's first state, before it was handed over.
    if (Coins) Coins->text = std::to_string(player.Coins);
}

void MiniGameUi::PlayerGone(const MiniPlayerController& player) {
    if (player_ != &player) return;
    player_->CoinsChanged.Unsubscribe(coinsToken_);
    player_ = nullptr;
    coinsToken_ = 0;
}

void MiniGameUi::ToggleAutoWalk() {
    IsAutoWalk = !IsAutoWalk;
    if (!AutoWalkBg) return;
    if (IsAutoWalk) {
        // Saved at each switch-on, so a colour changed while auto-walk was off comes back too.
        _defaultWalkBtnColor = AutoWalkBg->color;
        AutoWalkBg->color = engine::Color{1, 0, 0, 1};
    } else {
        AutoWalkBg->color = _defaultWalkBtnColor;
    }
}

}  // namespace zarvo
