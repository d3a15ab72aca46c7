#include "ui/kit/UIWindow.hpp"

#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"

namespace zarvo {
namespace {

// Calls the method by name on every component of the object that has it.
template <class... A>
void SendToComponents(engine::GameObject& object, std::string_view method, A&... args) {
    for (std::size_t i = 0; i < object.ComponentCount(); ++i)
        engine::MethodRegistry::InvokeByName(object.ComponentAt(i), method, args...);
}

}  // namespace

void UIWindow::Awake() {
    if (!window) window = Owner().Parent();
}

void UIWindow::Start() {
    if (closeButton) Extensions::SetListener(closeButton->onClick, [this] { OnClose(); });
}

void UIWindow::HandleDrag(engine::PointerEventData& e) {
    if (!movable || !window) return;
    SendToComponents(*window, "OnWindowDrag", e);
    UIUtils::MoveBy(*window, e.position - last_);  // the pointer's movement since the last event
    last_ = e.position;
}

void UIWindow::OnClose() {
    if (!window) return;
    SendToComponents(*window, "OnWindowClose");
    if (onClose == CloseOption::DeactivateWindow)
        window->SetActive(false);
    else if (onClose == CloseOption::DestroyWindow)
        engine::Destroy(*window);
}

}  // namespace zarvo
