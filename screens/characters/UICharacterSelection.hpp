#pragma once
// The character screens of the master path. After log-in the selection lists the account's
// characters (1007) and rebuilds its slots from that list every frame: each slot shows the
// name and its class's icon, enters the world with it (1003, then the loading scene) or,
// after a confirmation, deletes it (1006; the entry with the answered name goes). The
// create button works below GameConfig's characterLimit and opens the creation screen,
// which sends 1005 for a name of at least 3 UTF-16 units of Latin letters, digits and
// Hangul syllables (the master decides the rest). Failures show the master's text in the
// error dialog ("Unknown error" without one) with an error line; the creation screen also
// shows its translated popup. Button actions are bound afresh each frame. Showing the
// screen's object requests the list again.
//
// The base screens with a manager (NetworkManagerMMO, the single-server path; the scene's
// first when unset) are that path's: the selection shows while the client is connected,
// no local player exists and the creation screen is hidden, with one slot per character
// of the last list the server sent (select sends the add-player request with the slot's
// index and hides the panel, delete sends its index); the create button works once a
// list came and below the manager's characterLimit. The creation screen shows only once the create button opened
// it, while connected and without a local player: its drop-down lists the manager's player
// classes, its create button works for a name the manager allows and sends it with the
// class index. Both run their "Update_" hooks each frame. Main loop only.
#include <string>
#include <vector>

#include "engine/render/Sprite.hpp"
#include "screens/kit/ScreenWindow.hpp"
#include "zones/GameMessages.hpp"

namespace engine {
class Button;
class Dropdown;
class Image;
class InputField;
class Label;
}  // namespace engine

namespace zarvo {

class NetworkManagerMMO;
class UIPopup;
class UIPopupDialog;
class UICharacterCreation;

class UICharacterSelectionSlot : public engine::Component {
public:
    engine::Label* nameText = nullptr;
    engine::Image* image = nullptr;
    engine::Button* selectButton = nullptr;
    engine::Button* deleteButton = nullptr;
};

class UICharacterSelection : public ScreenWindow {
public:
    UICharacterCreation* uiCharacterCreation = nullptr;  // the scene's first when unset
    NetworkManagerMMO* manager = nullptr;
    engine::GameObject* panel = nullptr;
    std::string slotTemplate = "UICharacterSelectionSlot";  // an object template
    engine::GameObject* content = nullptr;
    engine::Button* createButton = nullptr;
    engine::Button* quitButton = nullptr;

    virtual void Show();
    void Hide();
    bool IsVisible() const;

    // The sprite of a class's icon: its "classIcon" in the icon atlas, else the front idle
    // frame of the class's sprite sheet; none when neither exists.
    static engine::SpriteRef ClassIcon(const std::string& className);

    void Update_Example() {}

protected:
    void Awake() override;
    void Update() override;
};

class UICharacterSelection_AddOn : public UICharacterSelection {
public:
    std::vector<CharacterInfoForSelection> characterList;
    UIPopupDialog* confirmDialog = nullptr;  // the delete confirmation; the scene's first when unset
    std::string deleteQuestion = "이 캐릭터를 삭제하시겠습니까?";

    // Shows the panel and asks the master for the list.
    void Show() override;
    void Select(const std::string& name);
    void Delete(const std::string& name);

protected:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
};

class UICharacterCreation : public ScreenWindow {
public:
    NetworkManagerMMO* manager = nullptr;
    engine::GameObject* panel = nullptr;
    engine::InputField* nameInput = nullptr;
    engine::Dropdown* classDropdown = nullptr;
    engine::Button* createButton = nullptr;
    engine::Button* cancelButton = nullptr;

    void Show();
    void Hide();
    bool IsVisible() const;

    void Update_Example() {}

protected:
    void Awake() override;
    void Update() override;
};

class UICharacterCreation_AddOn : public UICharacterCreation {
public:
    UIPopup* uiPopup = nullptr;

    // Clears the name, hides this screen and shows the selection (which asks for the list).
    void ShowSelection();
    void Create();

    // The translation key of the first rule the name breaks, or "" when it may be sent.
    static std::string NameRuleBroken(const std::string& name);

protected:
    void Update() override;
};

}  // namespace zarvo
