#pragma once
// The coin game's counter and auto-walk toggle. The last one made is Instance. Once the
// local player object is handed over (OnPlayerSpawned), each of its CoinsChanged shows its
// Coins in decimal. ToggleAutoWalk (the auto-walk button, AutoWalkButton) turns auto-walk
// on, saving AutoWalkBg's colour and painting it red, or off, restoring that colour.
// The count shows at once when the player is handed over (a change may have come with its
// first state). Main loop only.
#include "engine/base/Color.hpp"
#include "engine/base/Event.hpp"
#include "engine/core/Component.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class MiniPlayerController;

class MiniGameUi : public engine::Component {
public:
    static inline MiniGameUi* Instance = nullptr;

    engine::Label* Coins = nullptr;
    engine::Image* AutoWalkBg = nullptr;
    engine::Button* AutoWalkButton = nullptr;
    bool IsAutoWalk = false;

    void ToggleAutoWalk();
    void OnPlayerSpawned(MiniPlayerController& player);
    // The player object is going: the counter stops following it.
    void PlayerGone(const MiniPlayerController& player);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Color _defaultWalkBtnColor = engine::Color::White();
    MiniPlayerController* player_ = nullptr;
    engine::Event<>::Token coinsToken_ = 0;
    engine::Event<>::Token clickToken_ = 0;
};

}  // namespace zarvo
