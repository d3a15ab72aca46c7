/*
 * Shows a long list through a small pool of rows. Every change of count or position goes through
 * SetScrollPosition, which clamps the offset and calls Refresh; that grows the pool, places the
 * rows and binds those whose item changed.
 */
#include "engine/widgets/ScrollView.hpp"

#include <algorithm>
#include <cmath>

#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/RectMask.hpp"
#include "engine/widgets/RectTransform.hpp"

namespace engine {

void ScrollView::Awake() {
    if (!GetComponent<RectMask>()) Owner().AddComponent<RectMask>();
}

float ScrollView::ViewHeight() const {
    auto* rect = GetComponent<RectTransform>();
    return rect ? rect->CanvasRect().h : 0;
}

float ScrollView::Scale() const {
    auto* canvas = Owner().GetComponentInParent<Canvas>();
    return canvas ? canvas->ScaleFactor() : 1;
}

void ScrollView::SetItemCount(int count) {
    count_ = std::max(0, count);
    // Setting the same count again is therefore a way to show changed data.
    for (auto& r : rows_) r.index = -1;  // every row binds again
    SetScrollPosition(scroll_);
}

void ScrollView::SetScrollPosition(float position) {
    // The outer max keeps the range valid when the items are shorter than the view; three items of
    // 40 in a view of 100 give a limit of 20.
    const float most = std::max(0.0f, count_ * itemHeight - ViewHeight());
    scroll_ = std::clamp(position, 0.0f, most);
    Refresh();
}

// The pointer moves in screen pixels, the offset is in canvas units; dragging up gives a negative
// y and scrolls further down the list.
void ScrollView::OnDrag(PointerEventData& e) { SetScrollPosition(scroll_ - e.delta.y / Scale()); }

void ScrollView::OnScroll(PointerEventData& e) {
    SetScrollPosition(scroll_ - e.scrollDelta.y * itemHeight * scrollSensitivity);
}

void ScrollView::Refresh() {
    if (itemHeight <= 0 || !makeRow) return;
    // The extra row covers a partly scrolled top: a view of 100 with items of 40 needs 4 rows at
    // offset 30.
    const int needed = std::min(count_, static_cast<int>(std::ceil(ViewHeight() / itemHeight)) + 1);
    while (static_cast<int>(rows_.size()) < needed) {
        GameObject& row = makeRow(Owner());
        if (!row.GetComponent<RectTransform>()) row.AddComponent<RectTransform>();
        // The pool keeps plain pointers and never shrinks, so row objects must outlive their use
        // here.
        rows_.push_back({&row, -1});
    }
    const int first = static_cast<int>(std::floor(scroll_ / itemHeight));
    for (std::size_t k = 0; k < rows_.size(); ++k) {
        Row& row = rows_[k];
        const int index = first + static_cast<int>(k);
        const bool shown = index < count_;
        row.object->SetActive(shown);
        if (!shown) continue;
        auto* rt = row.object->GetComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 0};
        rt->pivot = {0, 0};
        rt->sizeDelta = {0, itemHeight};
        rt->anchoredPosition = {0, index * itemHeight - scroll_};
        // Pool slot k shows item first + k, so crossing an item boundary binds every shown row
        // again, while smaller moves only shift them.
        if (row.index != index) {
            row.index = index;
            if (bindRow) bindRow(*row.object, index);
        }
    }
}

}  // namespace engine
