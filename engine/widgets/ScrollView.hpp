#pragma once
// A vertical list of `itemCount` rows of `itemHeight` canvas units, scrolled by dragging
// or the wheel and clipped to the view. Rows are pooled: only as many row objects as fit
// in the view (plus one) exist, made once by `makeRow` under the view's object and
// re-bound by `bindRow` (row object, item index) whenever the item a row shows changes.
#include <functional>
#include <vector>

#include "engine/core/GameObject.hpp"
#include "engine/widgets/PointerHandler.hpp"

namespace engine {

class ScrollView : public Component, public PointerHandler {
public:
    float itemHeight = 40;
    float scrollSensitivity = 1;  // items per wheel step
    std::function<GameObject&(GameObject& parent)> makeRow;
    std::function<void(GameObject& row, int index)> bindRow;

    void SetItemCount(int count);
    int ItemCount() const { return count_; }
    float ScrollPosition() const { return scroll_; }
    void SetScrollPosition(float position);
    std::size_t PooledRows() const { return rows_.size(); }
    // Lays the rows out now (also done after each frame's updates).
    void Refresh();

    std::uint32_t Handles() const override { return kBeginDrag | kDrag | kEndDrag | kScroll; }
    void OnDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

protected:
    void Awake() override;
    void LateUpdate() override { Refresh(); }

private:
    float ViewHeight() const;
    float Scale() const;
    struct Row {
        GameObject* object;
        int index;
    };
    std::vector<Row> rows_;
    int count_ = 0;
    float scroll_ = 0;
};

}  // namespace engine
