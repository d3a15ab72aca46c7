/*
 * Fills two drop-downs from the configured lists and turns the chosen captions back into a factory
 * id and a scene for the create request. Awake finds the parts and the client, Start fills the
 * lists, and OnCreateClick checks the choice and sends it. The answer arrives in a callback, which
 * either shows the error and leaves the window open or hands the lobby to the lobby window.
 */
#include "samples/lobbies/LobbyCreateUi.hpp"

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/client/KelLobbiesClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "samples/lobbies/LobbyUi.hpp"
#include "screens/kit/DialogBoxUi.hpp"

namespace zarvo {

void LobbyCreateUi::Awake() {
    // A client given through UseClient before Awake is kept.
    if (!lobbies_) lobbies_ = &Kel::Client().Lobbies;
    Resolve(TypeDropdown, "TypeDropdown");
    Resolve(MapDropdown, "MapDropdown");
    Resolve(Name, "Name");
    Resolve(CreateButton, "CreateButton");
    Resolve(CloseButton, "CloseButton");
    // The member LobbyUi hides the class of that name here, hence the qualified zarvo::LobbyUi.
    if (!LobbyUi) LobbyUi = engine::SceneManager::FindObjectOfType<zarvo::LobbyUi>(true);
    if (!LobbyUi) Logs::Error("Lobby window was not set. ");
    if (CreateButton) Listen(CreateButton->onClick, [this] { OnCreateClick(); });
    if (CloseButton) Listen(CloseButton->onClick, [this] { Owner().SetActive(false); });
}

void LobbyCreateUi::Start() {
    if (TypeDropdown) {
        TypeDropdown->options.clear();
        for (const CustomPair& factory : LobbyFactories) TypeDropdown->options.push_back(factory.Value);
        TypeDropdown->SetValueWithoutNotify(0);
    }
    if (MapDropdown) {
        MapDropdown->options.clear();
        for (const MapEntry& map : Maps) MapDropdown->options.push_back(map.MapTitle);
        MapDropdown->SetValueWithoutNotify(0);
    }
}

void LobbyCreateUi::OnCreateClick() {
    const std::string mapCaption = MapDropdown ? MapDropdown->text : std::string();
    const std::string typeCaption = TypeDropdown ? TypeDropdown->text : std::string();
    const MapEntry* map = nullptr;
    // The choice is looked up by title, not by index, and the first entry with an equal title
    // wins.
    for (const MapEntry& entry : Maps)
        if (!map && entry.MapTitle == mapCaption) map = &entry;
    const CustomPair* factory = nullptr;
    for (const CustomPair& entry : LobbyFactories)
        if (!factory && entry.Value == typeCaption) factory = &entry;
    if (!map) return DialogBoxUi::ShowError("Invalid map selection");
    if (!factory) return DialogBoxUi::ShowError("Invalid lobby type");
    StringDictionary properties;
    properties.insert_or_assign(KelDictKeys::LobbyName, TextOf(Name));
    properties.insert_or_assign(KelDictKeys::SceneName, map->SceneName);
    properties.insert_or_assign(KelDictKeys::MapName, mapCaption);
    auto promise = Kel::Events().FireWithPromise(KelEventNames::ShowLoading, std::string("Sending request"));
    // factory points into LobbyFactories, which may change before the answer comes, so the
    // callback keeps its own copy of the id.
    const std::string factoryId = factory->Key;
    lobbies_->CreateAndJoin(
        factoryId, properties,
        Guarded([this, promise, factoryId](const std::shared_ptr<JoinedLobby>& lobby,
                                           const std::optional<std::string>& error) {
            // Ends the loading notice on success and failure alike, before a dialog can open.
            promise->Finish();
            if (!lobby) {
                DialogBoxUi::ShowError(error.value_or(""));
                return Logs::Error(error.value_or("") + " (Factory: " + factoryId + ")");
            }
            Owner().SetActive(false);
            if (!LobbyUi) return Logs::Error("Please set LobbyUi property in the inspector");
            // Activated before it becomes the listener, so the lobby's calls reach a window that
            // is already active.
            LobbyUi->Owner().SetActive(true);
            lobby->SetListener(LobbyUi);
        }));
}

}  // namespace zarvo
