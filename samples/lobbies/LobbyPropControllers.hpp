#pragma once
// The lobby's property controls: one drop-down (LobbyPropController) per control the lobby
// declares, gathered under PropertiesGroup by LobbyPropControllersUi, through which the
// game master changes a lobby property. A change asks the master; a refusal shows the
// master's text and puts the drop-down back on the value last confirmed (LastValue), which
// otherwise follows the master's property push. Editing is allowed only while the window
// says so (the game master in Preparations). The owning window is the nearest LobbyUi
// above when unset. Main loop only.
#include <memory>
#include <string>
#include <vector>

#include "framework/packets/LobbyPropertyData.hpp"
#include "screens/kit/GenericUIList.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Dropdown;
class Label;
}  // namespace engine

namespace zarvo {

class LobbyUi;

class LobbyPropController : public engine::Component {
public:
    engine::Label* Label = nullptr;
    engine::Dropdown* Dropdown = nullptr;
    LobbyPropertyData RawData;
    std::string LastValue;
    LobbyUi* Lobby = nullptr;

    virtual void Setup(const LobbyPropertyData& data);
    // Shows the first option equal to `value`, else the first option; LastValue = value.
    virtual void UpdateValue(const std::string& value);
    virtual void AllowEditing(bool allowed);
    virtual void RestoreLastValue();
    virtual void OnValueChanged();
    void ResolveParts();

private:
    bool bound_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

class LobbyPropControllersUi : public engine::Component {
public:
    bool AllowEditing = false;
    LobbyPropController* PropTemplate = nullptr;
    engine::GameObject* PropertiesGroup = nullptr;
    std::unique_ptr<GenericUIList<LobbyPropertyData, LobbyPropController>> Properties;
    LobbyUi* Lobby = nullptr;

    // One control per entry, in order, each showing the lobby's current value of its key.
    void Setup(const std::vector<LobbyPropertyData>& controls);
    virtual void OnPropertyChange(const std::string& key, const std::string& value);
    void SetAllowEditing(bool allowed);
    virtual void OnAllowEditingChange(bool allowed);
    // The controls shown, in order.
    std::vector<LobbyPropController*> Shown() const;

protected:
    void Awake() override;

private:
    void Prepare();
};

}  // namespace zarvo
