/*
 * Drives character selection and creation for two back ends. The base classes mirror the state of
 * a NetworkManagerMMO, while the _AddOn classes override Update and send requests over the master
 * connection, keeping their own character list. In both, each frame redraws the slots from the
 * current list and binds the buttons again, so handlers change the list or the visible panel and
 * leave the redraw to the next Update. The two screens hand over to each other by hiding one panel
 * and showing the other.
 */
#include "screens/characters/UICharacterSelection.hpp"

#include <algorithm>
#include <cctype>

#include "engine/app/Application.hpp"
#include "engine/base/Utf8.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/sockets/IClientSocket.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/Extensions.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/GameRequest.hpp"
#include "zones/TemplatePlayerClasses.hpp"
#include "zones/single/NetworkManagerMMO.hpp"
#include "world/Utils.hpp"

namespace zarvo {
namespace {

// The master's text, "Unknown error" without one, in the error dialog and an error line.
template <std::int16_t Code>
void Failed(const char* what, const GameAnswer<Code>& answer) {
    const std::string text = answer.text.empty() ? "Unknown error" : answer.text;
    DialogBoxUi::ShowError(text);
    Logs::Error(what + text);
}

template <class F>
void Bind(engine::Button* button, F&& action) {
    if (button != nullptr) Extensions::SetListener(button->onClick, std::forward<F>(action));
}

// The last range is the block of composed Hangul syllables, U+AC00 to U+D7A3. Single letters such
// as U+3131 lie outside it and are refused.
bool AllowedNameCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || (c >= 0xAC00 && c <= 0xD7A3);
}

}  // namespace

// ---- Selection ----

void UICharacterSelection::Show() {
    Owner().SetActive(true);
    SetShown(panel, true);
}

// Switches off the panel and not the owner, so that Update can go on running when the panel is a
// separate object.
void UICharacterSelection::Hide() { SetShown(panel, false); }

// Asks for the state in the hierarchy: a panel below an inactive parent counts as hidden, as does
// an unset one.
bool UICharacterSelection::IsVisible() const { return panel != nullptr && panel->ActiveInHierarchy(); }

engine::SpriteRef UICharacterSelection::ClassIcon(const std::string& className) {
    return UIUtils::ClassIcon(TemplatePlayerClasses::ClassIcon(className));
}

void UICharacterSelection::Awake() {
    if (uiCharacterCreation == nullptr)
        uiCharacterCreation = engine::SceneManager::FindObjectOfType<UICharacterCreation>(true);
    if (manager == nullptr) manager = engine::SceneManager::FindObjectOfType<NetworkManagerMMO>(true);
}

void UICharacterSelection::Update() {
    if (manager == nullptr) return;
    const bool creating = uiCharacterCreation != nullptr && uiCharacterCreation->IsVisible();
    // Worked out afresh each frame, so this condition has the last word over Show and Hide. With
    // the creation panel open, creating is true and the selection stays hidden; closing that panel
    // brings it back without a call.
    const bool shown = manager->IsClientConnected() && !manager->HasLocalPlayer() && !creating;
    SetShown(panel, shown);
    if (!shown) return;
    const auto& list = manager->charactersAvailableMsg;
    const std::size_t count = list ? list->characters.size() : 0;
    if (content != nullptr && list) {
        UIUtils::BalanceInstances(slotTemplate, count, *content);
        // The second bound keeps the loop inside the children that really exist, should balancing
        // yield fewer than count.
        for (std::size_t i = 0; i < count && i < content->ChildCount(); ++i) {
            auto* slot = content->Child(i).GetComponent<UICharacterSelectionSlot>();
            if (slot == nullptr) continue;
            const single::CharacterPreview& preview = list->characters[i];
            if (slot->nameText != nullptr) slot->nameText->text = preview.name;
            if (slot->image != nullptr) {
                slot->image->sprite = ClassIcon(preview.className);
                if (slot->image->sprite) slot->image->color = engine::Color::White();
            }
            // The handlers keep the position by value, because i is gone when a click arrives. It
            // is the index in the server's list, so slots must stay in list order.
            const auto index = static_cast<std::int32_t>(i);
            Bind(slot->selectButton, [this, index] {
                manager->SendSelect(index);
                Hide();
            });
            Bind(slot->deleteButton, [this, index] { manager->SendDelete(index); });
        }
    }
    // Below the limit once the list told how many there are.
    if (createButton != nullptr)
        createButton->interactable = list && static_cast<std::int64_t>(count) < std::int64_t{manager->characterLimit};
    Bind(createButton, [this] {
        Hide();
        if (uiCharacterCreation != nullptr) uiCharacterCreation->Show();
    });
    Bind(quitButton, [this] { manager->Quit(); });
    Utils::InvokeMany(this, "Update_");
}

// Replaces the base lookup without calling it: this path works over ScreenServices::Connection and
// needs no manager.
void UICharacterSelection_AddOn::Awake() {
    if (uiCharacterCreation == nullptr)
        uiCharacterCreation = engine::SceneManager::FindObjectOfType<UICharacterCreation>(true);
    if (confirmDialog == nullptr) confirmDialog = engine::SceneManager::FindObjectOfType<UIPopupDialog>(true);
}

void UICharacterSelection_AddOn::OnEnable() { Show(); }

// Opens the panel first and fills it when the answer comes. Until then, and after a failure,
// characterList keeps its earlier entries. Without a connection the panel opens but nothing is
// requested.
void UICharacterSelection_AddOn::Show() {
    UICharacterSelection::Show();
    const auto connection = ScreenServices::Connection();
    if (!connection) return;
    SendGameRequest<GameOpCodes::PlayerGetCharacters>(
        *connection, NoBody{}, Guarded([this](const GameAnswer<GameOpCodes::PlayerGetCharacters>& answer) {
            if (answer.status == ResponseStatus::Success && answer.body) {
                // Replaces the whole list; the slots follow at the next Update.
                characterList = answer.body->Characters;
                return;
            }
            Failed("Failed to get characters: ", answer);
        }));
}


void UICharacterSelection_AddOn::Update() {
    if (content != nullptr) {
        UIUtils::BalanceInstances(slotTemplate, characterList.size(), *content);
        for (std::size_t i = 0; i < characterList.size() && i < content->ChildCount(); ++i) {
            auto* slot = content->Child(i).GetComponent<UICharacterSelectionSlot>();
            if (slot == nullptr) continue;
            const CharacterInfoForSelection& entry = characterList[i];
            if (slot->nameText != nullptr) slot->nameText->text = entry.Name;
            if (slot->image != nullptr) {
                slot->image->sprite = ClassIcon(entry.Class);
                if (slot->image->sprite) slot->image->color = engine::Color::White();
            }
            // The name is copied into each handler because entry refers into characterList, which
            // a new answer or a deletion can change before the click.
            Bind(slot->selectButton, [this, name = entry.Name] { Select(name); });
            Bind(slot->deleteButton, [this, name = entry.Name] { Delete(name); });
        }
    }
    const GameConfig* config = GameConfig::Instance();
    // The limit is raised to at least 0 before the cast, since -1 as size_t would allow
    // practically any number. Without a GameConfig the limit is 4.
    const std::size_t limit = config != nullptr ? static_cast<std::size_t>(std::max(config->characterLimit, 0)) : 4;
    if (createButton != nullptr) createButton->interactable = characterList.size() < limit;
    Bind(createButton, [this] {
        Hide();
        if (uiCharacterCreation != nullptr) uiCharacterCreation->Show();
    });
    Bind(quitButton, [] { engine::Application::RequestQuit(); });
}

// Identifies the character by name, not by slot index as the base screen does. The loading scene
// is loaded only after the master accepts, so a refusal leaves the user on this screen.
void UICharacterSelection_AddOn::Select(const std::string& name) {
    const auto connection = ScreenServices::Connection();
    if (!connection) return;
    SendGameRequest<GameOpCodes::EnterMapRequest>(
        *connection, name, Guarded([](const GameAnswer<GameOpCodes::EnterMapRequest>& answer) {
            if (answer.status != ResponseStatus::Success) return Failed("Failed to enter the world: ", answer);
            const GameConfig* config = GameConfig::Instance();
            std::string error;
            if (config != nullptr && !engine::SceneManager::LoadScene(config->loadingScene, &error))
                Logs::Error("Cannot load the loading scene: " + error);
        }));
}

void UICharacterSelection_AddOn::Delete(const std::string& name) {
    // The request is packed into a function so that it can run now or after the confirmation. The
    // connection is fetched inside it, because it may have changed while the dialog was open.
    const auto send = [this, name] {
        const auto connection = ScreenServices::Connection();
        if (!connection) return;
        SendGameRequest<GameOpCodes::PlayerDeleteCharacter>(
            *connection, CharacterDeletePacket{"", name},
            Guarded([this](const GameAnswer<GameOpCodes::PlayerDeleteCharacter>& answer) {
                if (answer.status != ResponseStatus::Success || !answer.body)
                    return Failed("Failed to delete the character: ", answer);
                // Removes the entry the master names in its answer, so no new list is needed: A,
                // B, C with the answer "B" becomes A, C. The shorter list can also enable the
                // create button again.
                std::erase_if(characterList, [&](const auto& c) { return c.Name == *answer.body; });
            }));
    };
    // With no dialog available the deletion is sent at once, without a question.
    if (confirmDialog == nullptr) return send();
    confirmDialog->Show(deleteQuestion + "\n" + name, send);
}

// ---- Creation ----

void UICharacterCreation::Show() {
    Owner().SetActive(true);
    SetShown(panel, true);
}

void UICharacterCreation::Hide() { SetShown(panel, false); }

bool UICharacterCreation::IsVisible() const { return panel != nullptr && panel->ActiveInHierarchy(); }

void UICharacterCreation::Awake() {
    if (manager == nullptr) manager = engine::SceneManager::FindObjectOfType<NetworkManagerMMO>(true);
}

void UICharacterCreation::Update() {
    if (manager == nullptr) return;
    // It never opens by itself: the selection's create button opens the panel.
    if (IsVisible() && (!manager->IsClientConnected() || manager->HasLocalPlayer())) Hide();
    // Checked again because the line above may just have hidden the panel; a hidden screen skips
    // the rest of the frame's work.
    if (!IsVisible()) return;
    if (classDropdown != nullptr) {
        classDropdown->options = manager->GetPlayerClasses();
        // Sets the same value again after the options were replaced, so the shown label is
        // refreshed without raising a change event.
        classDropdown->SetValueWithoutNotify(classDropdown->Value());
    }
    const std::string name = TextOf(nameInput);
    if (createButton != nullptr) createButton->interactable = manager->IsAllowedCharacterName(name);
    Bind(createButton, [this] {
        // Reads and checks the name again at the click, since the text may have changed after the
        // frame that enabled the button.
        const std::string typed = TextOf(nameInput);
        if (!manager->IsAllowedCharacterName(typed)) return;
        manager->SendCreate(typed, classDropdown != nullptr ? classDropdown->Value() : 0);
        // Closes without waiting for the server's reply, whereas the _AddOn screen stays open
        // until the master accepts.
        Hide();
    });
    Bind(cancelButton, [this] {
        if (nameInput != nullptr) nameInput->SetTextWithoutNotify("");
        Hide();
    });
    Utils::InvokeMany(this, "Update_");
}

// Length is counted in UTF-16 units, not UTF-8 bytes: two Hangul syllables take 6 bytes but count
// as 2 and give NICKNAME_ERROR2, while three pass. The length rule comes first, so "a_" reports
// its length and "ab_" gives NICKNAME_ERROR3.
std::string UICharacterCreation_AddOn::NameRuleBroken(const std::string& name) {
    if (Utf16Length(name) < 3) return "NICKNAME_ERROR2";
    bool allowed = true;
    Utf8::ForEachCodePoint(name, [&allowed](char32_t c) { allowed = allowed && AllowedNameCharacter(c); });
    return allowed ? std::string() : "NICKNAME_ERROR3";
}

// Replaces the base Update, so neither a manager nor a visible panel is required. The create
// button is not disabled for a bad name; Create checks it at the click and shows the reason.
void UICharacterCreation_AddOn::Update() {
    if (classDropdown != nullptr) {
        if (const GameConfig* config = GameConfig::Instance()) classDropdown->options = config->GetPlayerClasses();
        classDropdown->SetValueWithoutNotify(classDropdown->Value());  // its label shows the chosen class
    }
    Bind(cancelButton, [this] { ShowSelection(); });
    Bind(createButton, [this] { Create(); });
}

void UICharacterCreation_AddOn::ShowSelection() {
    if (nameInput != nullptr) nameInput->SetTextWithoutNotify("");
    Hide();
    // Show is virtual, so an _AddOn selection also requests the list here and a newly created
    // character can appear.
    if (auto* selection = engine::SceneManager::FindObjectOfType<UICharacterSelection>(true)) selection->Show();
}

void UICharacterCreation_AddOn::Create() {
    const GameConfig* config = GameConfig::Instance();
    const std::vector<std::string> classes = config != nullptr ? config->GetPlayerClasses() : std::vector<std::string>{};
    const int index = classDropdown != nullptr ? classDropdown->Value() : 0;
    // Covers a missing config too: the class list is then empty, and even index 0 is out of range.
    // Past this line the index is valid for classes.
    if (index < 0 || static_cast<std::size_t>(index) >= classes.size()) return;
    const std::string name = TextOf(nameInput);
    if (const std::string broken = NameRuleBroken(name); !broken.empty()) {
        if (uiPopup != nullptr) uiPopup->Show(Translate(broken));
        return;
    }
    const auto connection = ScreenServices::Connection();
    if (!connection) return;
    SendGameRequest<GameOpCodes::PlayerCreateCharacter>(
        *connection, CharacterCreatePacket{classes[static_cast<std::size_t>(index)], name},
        Guarded([this](const GameAnswer<GameOpCodes::PlayerCreateCharacter>& answer) {
            // Only success leaves the screen. A refusal keeps the typed name, so the user can
            // alter it and try again.
            if (answer.status == ResponseStatus::Success) return ShowSelection();
            Failed("Failed to create character: ", answer);
            if (uiPopup != nullptr) uiPopup->Show(Translate("NICKNAME_ERROR"));
        }));
}

}  // namespace zarvo
