#pragma once
// The player's view of the client's panels (IPlayerUi): each goes to the first panel of its
// type in the loaded scenes, hidden ones included. Without a UIPopup the popup text is
// logged; without the NPC dialogue, shop or pet revive panel the call does nothing.
// Installed in PlayerServices by the UI's start-up. Main loop only.
#include "player/IPlayerUi.hpp"

namespace zarvo {

class ClientPlayerUi final : public IPlayerUi {
public:
    void ShowPopup(const std::string& text) override;
    bool AnyInputActive() const override;
    void ShowNpcDialogue() override;
    void SetNpcSellIndex(std::int32_t inventoryIndex, std::int32_t amount) override;
    void SetPetReviveIndex(std::int32_t inventoryIndex) override;
};

}  // namespace zarvo
