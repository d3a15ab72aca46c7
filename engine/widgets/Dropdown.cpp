/*
 * Keeps a chosen index and its text in step, and shows the options as rows stacked under the
 * widget's own rectangle. OptionRect supplies the row geometry for clicks, drawing and
 * OptionScreenRect alike, so a row is hit where it is drawn. While the list is open, HitsOutside
 * claims the area below the widget, which is how clicks on the rows reach OnPointerClick.
 */
#include "engine/widgets/Dropdown.hpp"

#include "engine/widgets/RectTransform.hpp"

namespace engine {

Dropdown::Dropdown() {
    raycastTarget = true;
    alignment = Align::Left;
    wrap = false;
}

void Dropdown::SetValueWithoutNotify(int v) {
    // With no options the upper bound would be -1, below the lower one, which std::clamp does not
    // allow; so the index becomes 0 and the text empty.
    if (options.empty())
        v = 0;
    else
        v = std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    value_ = v;
    text = options.empty() ? std::string() : options[static_cast<std::size_t>(v)];
}

void Dropdown::SetValue(int v) {
    const int before = value_;
    SetValueWithoutNotify(v);
    // Compared after clamping: with three options and value 2, SetValue(9) ends at 2 again and
    // raises nothing.
    if (value_ != before) onValueChanged.Invoke(value_);
}

RectF Dropdown::OptionRect(const RectF& self, int index) const {
    // Row 0 starts one height down: for y 100 and height 30, rows begin at 130, 160 and so on.
    return {self.x, self.y + self.h * (index + 1), self.w, self.h};
}

std::optional<RectF> Dropdown::OptionScreenRect(int index) const {
    auto* rect = GetComponent<RectTransform>();
    if (!expanded_ || !rect || index < 0 || static_cast<std::size_t>(index) >= options.size()) return std::nullopt;
    return OptionRect(rect->ScreenRect(), index);
}

bool Dropdown::HitsOutside(Vector2 p) const {
    if (!expanded_) return false;
    auto* rect = GetComponent<RectTransform>();
    if (!rect) return false;
    const RectF self = rect->ScreenRect();
    return RectF{self.x, self.y, self.w, self.h * (options.size() + 1)}.Contains(p);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    auto* rect = GetComponent<RectTransform>();
    if (!interactable) expanded_ = false;
    if (!rect || e.button != 0 || !interactable) return;
    const RectF self = rect->ScreenRect();
    if (expanded_) {
        for (std::size_t i = 0; i < options.size(); ++i) {
            if (OptionRect(self, static_cast<int>(i)).Contains(e.position)) {
                // Closed before SetValue, so a listener already sees the list as collapsed.
                expanded_ = false;
                SetValue(static_cast<int>(i));
                return;
            }
        }
        expanded_ = false;
        return;
    }
    if (self.Contains(e.position)) expanded_ = !options.empty();
}

void Dropdown::DrawWidget(const WidgetDraw& d) {
    const float alpha = interactable ? d.alpha : d.alpha * 0.5f;
    Label::DrawWidget({d.backend, {d.rect.x + 4 * d.scale, d.rect.y, d.rect.w, d.rect.h}, d.scale, alpha});
    const Color color = interactable ? this->color : this->color * Color(1, 1, 1, 0.5f);
    const float s = d.rect.h * 0.25f, cx = d.rect.x + d.rect.w - d.rect.h * 0.5f, cy = d.rect.y + d.rect.h * 0.5f;
    d.backend.DrawLine({cx - s, cy - s / 2}, {cx, cy + s / 2}, color);
    d.backend.DrawLine({cx, cy + s / 2}, {cx + s, cy - s / 2}, color);
}

void Dropdown::DrawPopup(const WidgetDraw& d) {
    if (!expanded_) return;
    for (std::size_t i = 0; i < options.size(); ++i) {
        const RectF r = OptionRect(d.rect, static_cast<int>(i));
        d.backend.FillRect(r, static_cast<int>(i) == value_ ? listColor * Color(1.6f, 1.6f, 1.6f, 1) : listColor);
        const TextStyle style = Style(d.scale, d.alpha, r.w);
        const Vector2 size = d.backend.MeasureText(options[i], style);
        d.backend.DrawText(options[i], {r.x + 4 * d.scale, r.y + (r.h - size.y) / 2}, style);
    }
}

}  // namespace engine
