#pragma once
// A one-line text entry. A press on it gives it the focus (and starts the platform's text
// input with its composition window); while focused it takes the text typed each frame,
// shows the input method's composition after the text, removes a whole code point on
// Backspace and ends the edit on Return (onEndEdit) or when it loses the focus.
// characterLimit counts code points (0: none). SetTextWithoutNotify never raises
// onValueChanged.
#include <string>

#include "engine/base/Event.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class InputField : public Label, public PointerHandler {
public:
    std::string placeholder;
    int characterLimit = 0;
    bool password = false;
    bool interactable = true;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    InputField();
    const std::string& Text() const { return text; }
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    bool IsFocused() const { return focused_; }

    std::uint32_t Handles() const override { return kPointerDown; }
    bool Selectable() const override { return interactable; }
    void OnSelect() override;
    void OnDeselect() override;
    void DrawWidget(const WidgetDraw& draw) override;

protected:
    void Update() override;
    void OnDisable() override;

private:
    std::string Limited(const std::string& value) const;
    bool focused_ = false;
};

}  // namespace engine
