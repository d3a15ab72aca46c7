#pragma once
// What the player's client-side bodies need of the client's panels: the message popup and
// whether a text field has the keyboard focus. The client UI implements it; without one
// the popup text is logged. Main loop only.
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
};

}  // namespace zarvo
