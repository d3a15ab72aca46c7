#pragma once
// A choice among texts: a click opens the list of options below it (over every canvas);
// a click on an option selects it, raises onValueChanged when the value changed and
// closes the list; a click elsewhere closes it. SetValueWithoutNotify never raises it.
// A non-interactable drop-down ignores the pointer, closes its list and draws dimmed.
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class Dropdown : public Label, public PointerHandler {
public:
    std::vector<std::string> options;
    Color listColor{0.15f, 0.15f, 0.15f, 0.95f};
    Event<int> onValueChanged;
    bool interactable = true;

    Dropdown();
    int Value() const { return value_; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    bool IsExpanded() const { return expanded_; }
    // Where option `index` is drawn on the screen while the list is open; none while it is
    // closed, for an index outside the options or without a RectTransform.
    std::optional<RectF> OptionScreenRect(int index) const;

    std::uint32_t Handles() const override { return kPointerClick; }
    void OnPointerClick(PointerEventData& e) override;
    bool Selectable() const override { return interactable; }
    void OnDeselect() override { expanded_ = false; }
    bool HitsOutside(Vector2 p) const override;
    void DrawWidget(const WidgetDraw& draw) override;
    void DrawPopup(const WidgetDraw& draw) override;

private:
    RectF OptionRect(const RectF& self, int index) const;
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
