/*
 * Small helpers for screen windows: finding child objects by name, reading input text, translating
 * keys, measuring text and recentring the window.
 */
#include "screens/kit/ScreenWindow.hpp"

#include "engine/base/Utf16.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/RectTransform.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace zarvo {

engine::GameObject* ScreenWindow::FindNamed(const engine::GameObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.ChildCount(); ++i) {
        engine::GameObject& child = root.Child(i);
        if (child.Name() == name) return &child;
        // The search goes depth first, so a match deep under the first child is returned before a
        // direct second child of the same name. The root's own name is not tested.
        if (engine::GameObject* found = FindNamed(child, name)) return found;
    }
    return nullptr;
}

std::string ScreenWindow::TextOf(const engine::InputField* field) {
    return field != nullptr ? field->Text() : std::string();
}

std::string ScreenWindow::Translate(std::string_view key) {
    auto* table = engine::SceneManager::FindObjectOfType<csLanguageTrans>(true);
    return (table != nullptr ? *table : csLanguageTrans::Shared()).GetTransLang(key);
}

std::size_t ScreenWindow::Utf16Length(std::string_view text) {
    std::size_t units = 0;
    // A character outside the basic plane, such as U+1F600, counts as two units, and a plain
    // letter as one.
    Utf16::ForEachUnit(text, [&units](char16_t) { ++units; });
    return units;
}

void ScreenWindow::ResetPosition() {
    if (auto* rect = Owner().GetComponent<engine::RectTransform>()) rect->anchoredPosition = {0, 0};
}

}  // namespace zarvo
