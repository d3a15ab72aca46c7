#pragma once
// One row per data item under a layout group, the rows reused from one fill to the next.
// Row 0 is the template row object itself; a fill of n items shows rows 0..n-1 (making
// copies of the template in its current state, under the layout group, as needed) and
// hides every row after them, the template too when n is 0. Rows beyond stay, hidden, for
// the next fill; the transformer overwrites what a row shows. A row's component is its
// first of that type, on the row object or below it.
//
//   GenericUIList<Game>             the row component type is chosen per call
//   GenericUIList<Game, GameRow>    the row component type is fixed
//
// The one-parameter GetObjectAt checks its index (std::out_of_range beyond the rows); the
// two-parameter one answers null there. Main loop only.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "engine/widgets/WidgetCopy.hpp"

namespace zarvo {

class UIListRows {
public:
    UIListRows(engine::GameObject& templateRow, engine::GameObject& list) : template_(&templateRow), list_(&list) {
        items_.push_back(&templateRow);
        templateRow.SetActive(false);
    }
    std::size_t RowCount() const { return items_.size(); }
    const std::vector<engine::GameObject*>& Rows() const { return items_; }

protected:
    engine::GameObject& RowAt(std::size_t index) {
        while (index >= items_.size()) items_.push_back(&engine::WidgetCopy::Copy(*template_, list_));
        return *items_[index];
    }
    void HideFrom(std::size_t first) {
        for (std::size_t i = first; i < items_.size(); ++i) items_[i]->SetActive(false);
    }
    template <class R>
    static R* Part(engine::GameObject& row) {
        if constexpr (std::is_same_v<R, engine::GameObject>)
            return &row;
        else
            return row.GetComponentInChildren<R>(true);
    }
    template <class R, class Items, class F>
    void Fill(const Items& items, F&& transform) {
        std::size_t i = 0;
        for (const auto& item : items) {
            engine::GameObject& row = RowAt(i++);
            if (R* part = Part<R>(row)) transform(item, *part);
            row.SetActive(true);
        }
        HideFrom(i);
    }

    engine::GameObject* template_;
    engine::GameObject* list_;
    std::vector<engine::GameObject*> items_;
};

template <class T, class T2 = void>
class GenericUIList : public UIListRows {
public:
    using UIListRows::UIListRows;

    template <class Items>
    void Generate(const Items& items, const std::function<void(const T&, T2&)>& transform) {
        Fill<T2>(items, transform);
    }
    void Iterate(const std::function<void(T2&)>& action) {
        for (engine::GameObject* row : items_)
            if (T2* part = Part<T2>(*row)) action(*part);
    }
    T2* FindComponent(const std::function<bool(const T2&)>& condition) const {
        for (engine::GameObject* row : items_)
            if (T2* part = Part<T2>(*row); part && condition(*part)) return part;
        return nullptr;
    }
    engine::GameObject* GetObjectAt(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
};

template <class T>
class GenericUIList<T, void> : public UIListRows {
public:
    using UIListRows::UIListRows;

    // The transformer takes the row's component of type R, or the row object itself when R
    // is GameObject.
    template <class R, class Items>
    void Generate(const Items& items, const std::function<void(const T&, R&)>& transform) {
        Fill<R>(items, transform);
    }
    template <class R>
    void Iterate(const std::function<void(R&)>& action) {
        for (engine::GameObject* row : items_)
            if (R* part = Part<R>(*row)) action(*part);
    }
    template <class R>
    R* FindObject(const std::function<bool(const R&)>& condition) const {
        for (engine::GameObject* row : items_)
            if (R* part = Part<R>(*row); part && condition(*part)) return part;
        return nullptr;
    }
    engine::GameObject& GetObjectAt(std::size_t index) const { return *items_.at(index); }
};

}  // namespace zarvo
