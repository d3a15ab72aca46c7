#pragma once
// The root of the framework's window kit. Other code reaches the kit's windows through
// KelUi::Instance(); unset references become the first window of that kind in the scene.
// At creation it subscribes the dialog window and the loading panel, and at its first
// frame it re-shows the lobby window while a joined lobby has not been left. With
// -kelDestroyUi (server processes) the root destroys its object and does nothing else,
// as does every KelUiDestroyer. HelpBox is the editor's help header that framework
// components carry; it does nothing at run time. Main loop only.
#include <string>
#include <utility>

#include "engine/core/Component.hpp"

namespace engine {
class GameObject;
}  // namespace engine

namespace zarvo {

class DialogBoxUi;
class LoadingUi;
class ClientConnectionStatusUi;

struct HelpBox {
    enum class HelpBoxType { None = 0, Info = 1, Warning = 2, Error = 3 };
    std::string Text;
    float Height = 40;
    HelpBoxType Type = HelpBoxType::Info;

    HelpBox() = default;
    HelpBox(std::string text, float height, HelpBoxType type) : Text(std::move(text)), Height(height), Type(type) {}
    HelpBox(std::string text, HelpBoxType type) : Text(std::move(text)), Type(type) {}
};

class KelUi : public engine::Component {
public:
    DialogBoxUi* DialogBox = nullptr;
    LoadingUi* Loading = nullptr;
    ClientConnectionStatusUi* ConnectionStatus = nullptr;
    engine::GameObject* LobbyUi = nullptr;  // its ILobbyListener listens to the joined lobby

    static KelUi* Instance();

    virtual void DisplayLobbyWindowIfInLobby();
    virtual void SubscribeToEvents();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    HelpBox header_{"The root of the framework's windows", 50, HelpBox::HelpBoxType::Info};
    bool destroying_ = false;
};

// Removes its object at creation in a process started with -kelDestroyUi.
class KelUiDestroyer : public engine::Component {
protected:
    void Awake() override;

private:
    HelpBox header_{"Destroys this object in server processes (-kelDestroyUi)", HelpBox::HelpBoxType::Info};
};

}  // namespace zarvo
