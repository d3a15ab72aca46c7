/*
 * Runs a panel's frame from Update, which hands the local player to the derived class's Refresh
 * and then calls the registered hooks. Hiding the panel stops Refresh by default but not the
 * hooks, while a missing player stops both.
 */
#include "ui/kit/UIPanel.hpp"

#include "engine/base/EngineLog.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "player/Player.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

bool UIPanel::KeyFromName(const std::string& name, engine::Key& key) {
    // The comma operator assigns the key and then returns true, whatever the key's value.
    if (name == "None") return key = engine::Key::Unknown, true;
    if (auto named = engine::KeyNamed(name)) return key = *named, true;
    engine::EngineLog::Warn("unknown key name '" + name + "'; the hot key is kept");
    return false;
}

std::size_t UIPanel::Balance(const std::string& objectTemplate, std::size_t amount, engine::GameObject* parent) {
    return parent ? UIUtils::BalanceInstances(objectTemplate, amount, *parent) : 0;
}

void UIPanel::Update() {
    Player* player = ClientUtils::ClientLocalPlayer();
    if (!player) {
        WithoutPlayer();
        return;
    }
    if (panel && hotKey != engine::Key::Unknown && engine::Input::GetKeyDown(hotKey) && !UIUtils::AnyInputActive())
        panel->SetActive(!panel->ActiveSelf());
    // Tested after the hot key, so a panel opened in this frame is filled in the same frame.
    if (RefreshesWhileHidden() || !panel || panel->ActiveSelf()) Refresh(*player);
    if (!RunsHooks()) return;
    // typeid on the dereferenced object yields the derived panel's type, not UIPanel.
    const auto& hooks = engine::MethodRegistry::GetMethodsByPrefix(typeid(*this), kHookPrefix);
    if (hooks.empty()) return;
    // The hooks are registered for the panel's own (most derived) type.
    void* self = dynamic_cast<void*>(this);
    for (const engine::MethodInfo* hook : hooks) hook->Call(self, {});
}

}  // namespace zarvo
