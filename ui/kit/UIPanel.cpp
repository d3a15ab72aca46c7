#include "ui/kit/UIPanel.hpp"

#include <array>
#include <utility>

#include "engine/base/EngineLog.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "player/Player.hpp"
#include "ui/kit/ClientUtils.hpp"
#include "ui/kit/UIUtils.hpp"

namespace zarvo {

bool UIPanel::KeyFromName(const std::string& name, engine::Key& key) {
    using engine::Key;
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'A' && c <= 'Z') return key = Key(c - 'A' + 'a'), true;
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return key = Key(c), true;
    }
    static const std::array<std::pair<const char*, Key>, 10> named{{{"None", Key::Unknown},
                                                                    {"Tab", Key::Tab},
                                                                    {"Escape", Key::Escape},
                                                                    {"Space", Key::Space},
                                                                    {"Return", Key::Return},
                                                                    {"F1", Key::F1},
                                                                    {"F2", Key::F2},
                                                                    {"F3", Key::F3},
                                                                    {"F4", Key::F4},
                                                                    {"Delete", Key::Delete}}};
    for (const auto& [n, k] : named)
        if (name == n) return key = k, true;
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
    if (RefreshesWhileHidden() || !panel || panel->ActiveSelf()) Refresh(*player);
    if (!RunsHooks()) return;
    const auto& hooks = engine::MethodRegistry::GetMethodsByPrefix(typeid(*this), kHookPrefix);
    if (hooks.empty()) return;
    // The hooks are registered for the panel's own (most derived) type.
    void* self = dynamic_cast<void*>(this);
    for (const engine::MethodInfo* hook : hooks) hook->Call(self, {});
}

}  // namespace zarvo
