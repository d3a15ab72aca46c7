#pragma once
// A confirmation popup: Show puts the message on it (the popup's text rule: appended while
// still shown) and takes the callback that OK runs. OK runs the callback at most once per
// Show, then clears it. The scene wires `okButton` to onOkButton and hiding the panel,
// and `cancelButton` to hiding it alone (the callback stays until the next Show).
// Main loop only.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace zarvo {

class UIPopupDialog : public engine::Component {
public:
    using delegateFunc = std::function<void()>;

    engine::GameObject* panel = nullptr;
    engine::Label* messageText = nullptr;
    engine::Button* okButton = nullptr;
    engine::Button* cancelButton = nullptr;
    // Public so that a caller may set it before Show(message).
    delegateFunc callback;

    void Show(const std::string& message, delegateFunc onOk);
    // The same without touching the callback.
    void Show(const std::string& message);
    void onOkButton();
    bool IsShown() const;

protected:
    void Start() override;
};

}  // namespace zarvo
