#pragma once
// The player's view of the client's panels (IPlayerUi): the message popup is the first
// UIPopup of the loaded scenes, hidden ones included; without one the text is logged.
// Installed in PlayerServices by the UI's start-up. Main loop only.
#include "player/IPlayerUi.hpp"

namespace zarvo {

class ClientPlayerUi final : public IPlayerUi {
public:
    void ShowPopup(const std::string& text) override;
    bool AnyInputActive() const override;
};

}  // namespace zarvo
