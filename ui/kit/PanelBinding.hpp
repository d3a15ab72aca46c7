#pragma once
// How a panel writes its buttons and its lists of rows each frame (main loop only):
//   BindButton(button, clickable, action)         whether it can be clicked, and its one
//                                                 action (replacing the last frame's)
//   BindButton(button, shown, clickable, action)  the same, shown or hidden
//   SetCaption(button, text)                      the text of its first label
//   ForEachRow<V>(template, n, parent, fill)      `parent` holds n copies of the row
//                                                 template (UIUtils::BalanceInstances; none
//                                                 for a missing parent); fill(view, i) runs
//                                                 for each row i whose copy has the view V
// A missing button is left alone.
#include <cstddef>
#include <string>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Button.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {

template <class F>
void BindButton(engine::Button* button, bool clickable, F&& onClick) {
    if (!button) return;
    button->interactable = clickable;
    Extensions::SetListener(button->onClick, std::forward<F>(onClick));
}

template <class F>
void BindButton(engine::Button* button, bool shown, bool clickable, F&& onClick) {
    if (!button) return;
    UIUtils::SetShown(&button->Owner(), shown);
    BindButton(button, clickable, std::forward<F>(onClick));
}

inline void SetCaption(engine::Button* button, const std::string& text) {
    if (button) UIUtils::SetText(UIUtils::FirstLabel(&button->Owner()), text);
}

template <class V, class F>
void ForEachRow(const std::string& rowTemplate, std::size_t amount, engine::GameObject* parent, F&& fill) {
    const std::size_t count = parent ? UIUtils::BalanceInstances(rowTemplate, amount, *parent) : 0;
    for (std::size_t i = 0; i < count && i < amount; ++i)
        if (V* view = parent->Child(i).GetComponent<V>()) fill(*view, i);
}

}  // namespace zarvo
