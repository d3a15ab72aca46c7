#pragma once
// The base of every in-game panel. Each frame it does, in order:
//   1. asks for the local player (ClientUtils::ClientLocalPlayer); without one it calls
//      WithoutPlayer (nothing by default; the HUD bars hide their root) and stops;
//   2. flips `panel` when `hotKey` went down this frame, unless a text field has the focus;
//   3. while `panel` is shown (or always, for a panel that decides its own visibility)
//      rebuilds its widgets from the player (Refresh) ...
//   4. ... balancing its slot lists with Balance and re-binding every button with
//      Extensions::SetListener;
//   5. runs its type's each-frame hooks: every registered method of the panel's own type
//      whose name starts with "UpdatePanel_" (MethodRegistry), unless it opts out.
// Panels read state and send the player's commands (PanelCommands); they change no
// synchronised state. Main loop only.
#include <cstddef>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/input/Input.hpp"

namespace zarvo {

class Player;

class UIPanel : public engine::Component {
public:
    static constexpr const char* kHookPrefix = "UpdatePanel_";

    engine::GameObject* panel = nullptr;
    engine::Key hotKey = engine::Key::Unknown;  // none

    bool IsShown() const { return panel && panel->ActiveSelf(); }
    void SetShown(bool shown) const {
        if (panel && panel->ActiveSelf() != shown) panel->SetActive(shown);
    }
    // A scene's key name (engine::KeyNamed, or "None" for no key); an unknown name keeps
    // the key, with a warning.
    static bool KeyFromName(const std::string& name, engine::Key& key);

protected:
    // What the panel does with this frame's player (steps 3 and 4).
    virtual void Refresh(Player& player) = 0;
    // Step 1 without a player.
    virtual void WithoutPlayer() {}
    // Whether Refresh runs while `panel` is hidden (panels that show themselves).
    virtual bool RefreshesWhileHidden() const { return false; }
    // Whether step 5 runs.
    virtual bool RunsHooks() const { return true; }
    // UIUtils::BalanceInstances on one of the panel's lists; none for a missing parent.
    static std::size_t Balance(const std::string& objectTemplate, std::size_t amount, engine::GameObject* parent);

    void Update() override;
};

}  // namespace zarvo
