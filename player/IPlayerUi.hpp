#pragma once
// What the player's client-side bodies need of the client's panels: the message popup,
// whether a text field has the keyboard focus, the NPC dialogue and the choices that slot
// drops make in the NPC shop and pet revive panels. The client UI implements it; without
// one the popup text is logged and the rest does nothing. Main loop only.
#include <cstdint>
#include <string>

namespace zarvo {

class IPlayerUi {
public:
    virtual ~IPlayerUi() = default;
    // Shows the message popup; an open popup appends ";" and a line break, then the text.
    virtual void ShowPopup(const std::string& text) = 0;
    virtual bool AnyInputActive() const = 0;
    // Opens the NPC dialogue panel for the local player's target; without one, nothing.
    virtual void ShowNpcDialogue() {}
    // The NPC shop's sell slot: the inventory index (-1 = empty) and the amount its field shows.
    virtual void SetNpcSellIndex(std::int32_t /*inventoryIndex*/, std::int32_t /*amount*/) {}
    // The pet revive panel's item slot: the inventory index (-1 = empty).
    virtual void SetPetReviveIndex(std::int32_t /*inventoryIndex*/) {}
};

}  // namespace zarvo
