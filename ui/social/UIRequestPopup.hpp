#pragma once
// The pop-up of a pending request from another player (trade, party, guild): it shows while
// the request's asker is set, with the asker's name, and its two buttons send the accept
// and decline commands of its kind. The server clears the asker on either answer, which
// closes the pop-up. Without a local player nothing happens. Main loop only.
#include <string>

#include "ui/kit/UIPanel.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class UIRequestPopup : public UIPanel {
public:
    engine::Label* nameText = nullptr;
    engine::Button* acceptButton = nullptr;
    engine::Button* declineButton = nullptr;

protected:
    // Who asks, "" for no pending request.
    virtual const std::string& Asker(const Player& player) const = 0;
    virtual void Accept() const = 0;
    virtual void Decline() const = 0;

    void Refresh(Player& player) override;
    bool RefreshesWhileHidden() const override { return true; }
};

}  // namespace zarvo
