#pragma once
// The game's message popup. Show puts a message on it; a message that arrives while it is
// still shown is appended after ";" and a line break, so nothing shown is lost. It has no
// close operation of its own: `closeButton`, when the scene sets one, hides `panel`.
// Main loop only.
#include <string>

#include "engine/core/Component.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class UIPopup : public engine::Component {
public:
    engine::GameObject* panel = nullptr;
    engine::Label* messageText = nullptr;
    engine::Button* closeButton = nullptr;

    void Show(const std::string& message);
    bool IsShown() const;
    // The text rule shared with UIPopupDialog: the shown text, ";\n" and the message while
    // the panel is shown, else the message alone.
    static void AppendOrReplace(engine::GameObject* panel, engine::Label* text, const std::string& message);

protected:
    void Start() override;
};

}  // namespace zarvo
