#include "ui/kit/UIUtils.hpp"

#include "engine/base/EngineLog.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/input/Input.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/InputField.hpp"

namespace zarvo {

std::size_t UIUtils::BalanceInstances(const std::string& objectTemplate, std::size_t amount,
                                      engine::GameObject& parent) {
    while (parent.ChildCount() < amount) {
        std::string error;
        if (!engine::SceneReader::Instantiate(objectTemplate, parent.Position(), error, &parent)) {
            engine::EngineLog::Error("BalanceInstances: " + error);
            break;
        }
    }
    while (parent.ChildCount() > amount) {
        // Out of the parent now, so the count and the indices are right within this frame.
        engine::GameObject& last = parent.Child(parent.ChildCount() - 1);
        last.SetActive(false);
        last.SetParent(nullptr);
        engine::Destroy(last);
    }
    return parent.ChildCount();
}

bool UIUtils::AnyInputActive() {
    auto* field = dynamic_cast<engine::InputField*>(engine::EventSystem::Selected());
    return field && field->IsFocused();
}

void UIUtils::DeselectCarefully() {
    for (int button = 0; button < 3; ++button)
        if (engine::Input::GetMouseButton(button)) return;
    engine::EventSystem::SetSelected(nullptr);
}

}  // namespace zarvo
