#pragma once
// The single-server path's login screen: account, password and a server from the
// manager's server list, and the buttons that start a client, a host (server and client
// in one process) or a dedicated server. Each frame, while the manager's client is not
// connected, it shows its panel and rebuilds it:
//   status      "Connecting..." while the client connects, else empty
//   login, host usable when the account field holds an allowed account name
//   register    shows registerMessage in the popup (the first login makes the account)
//   dedicated   usable while no network is active
//   cancel      shown while connecting; stops the client
//   servers     the drop-down lists the servers' names, is usable while no network is
//               active, and its choice is the manager's network address
// The fields go into the manager's loginAccount and loginPassword, and the "Update_"
// hooks run. Once the client is connected the panel hides. At the first frame the stored
// preference "LastServer" selects the server of that name; the shown server's name is
// stored there when the screen is destroyed. Main loop only.
#include <string>

#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Dropdown;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class NetworkManagerMMO;
class UIPopup;

class UILogin : public ScreenWindow {
public:
    static constexpr const char* kLastServer = "LastServer";

    UIPopup* uiPopup = nullptr;             // the scene's first when unset
    NetworkManagerMMO* manager = nullptr;  // the scene's first when unset
    engine::GameObject* panel = nullptr;
    engine::Label* statusText = nullptr;
    engine::InputField* accountInput = nullptr;
    engine::InputField* passwordInput = nullptr;
    engine::Dropdown* serverDropdown = nullptr;
    engine::Button* loginButton = nullptr;
    engine::Button* registerButton = nullptr;
    std::string registerMessage = "First time? Just log in and we will\ncreate an account automatically.";
    engine::Button* hostButton = nullptr;
    engine::Button* dedicatedButton = nullptr;
    engine::Button* cancelButton = nullptr;
    engine::Button* quitButton = nullptr;

    void Hide();

    void Update_Example() {}
    static void RegisterHooks();

protected:
    void ListServers();
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace zarvo
