/*
 * Checks the create-game form and turns it into a spawn request. Awake binds the controls and
 * rebuilds the map drop-down from Maps, so the chosen map is later found by comparing the
 * drop-down's caption with the names there. OnCreateClick runs its checks one after another and
 * stops at the first that fails; only a form that passes them all reaches the spawners client. The
 * answer comes back in a callback, which gives the request to the progress window.
 */
#include "samples/games/CreateGameUi.hpp"

#include <charconv>

#include "engine/core/SceneManager.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSpawnersClient.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "samples/games/CreateGameProgressUi.hpp"
#include "samples/kit/TextFormat.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {
namespace {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = text.find_first_not_of(blanks);
    // Without this return a text of blanks alone would make substr throw, since npos lies past the
    // end. Otherwise "  ab c " has first 2 and last 5, so 5 - 2 + 1 = 4 characters are kept: "ab
    // c".
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A drop-down's caption: the chosen option's text.
std::string Caption(const engine::Dropdown* dropdown) {
    // The value can lie outside the options: with Maps empty, Awake clears the map list and still
    // asks for value 0. The caption is then empty.
    if (!dropdown || dropdown->Value() < 0 || dropdown->Value() >= static_cast<int>(dropdown->options.size())) return {};
    return dropdown->options[static_cast<std::size_t>(dropdown->Value())];
}

// Takes only a text that is a number from end to end: "8" gives 8, but "8 players" and "" give 0,
// which the default lower limit of 2 then refuses.
int DecimalOr0(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && at == end ? value : 0;
}

}  // namespace

void CreateGameUi::Awake() {
    if (!spawners_) spawners_ = &Kel::Client().Spawners;
    Resolve(RoomName, "RoomName");
    Resolve(MaxPlayers, "MaxPlayers");
    Resolve(Map, "Map");
    Resolve(MapImage, "MapImage");
    Resolve(CreateButton, "CreateButton");
    Resolve(CloseButton, "CloseButton");
    if (!ProgressUi) ProgressUi = engine::SceneManager::FindObjectOfType<CreateGameProgressUi>(true);
    if (CreateButton) Listen(CreateButton->onClick, [this] { OnCreateClick(); });
    if (CloseButton) Listen(CloseButton->onClick, [this] { Owner().SetActive(false); });
    // The caption shows the chosen option from the start.
    if (MaxPlayers) MaxPlayers->SetValueWithoutNotify(MaxPlayers->Value());
    if (Map) {
        Map->options.clear();
        for (const MapSelection& map : Maps) Map->options.push_back(map.Name);
        // Set before the listener is added and without notice; the direct OnMapChange call below
        // shows the first map's picture instead.
        Map->SetValueWithoutNotify(0);
        Listen(Map->onValueChanged, [this](int) { OnMapChange(); });
    }
    OnMapChange();
}

void CreateGameUi::OnEnable() {
    if (SetAsLastSiblingOnEnable) Owner().SetAsLastSibling();
}

const CreateGameUi::MapSelection* CreateGameUi::GetSelectedMap() const {
    const std::string caption = Caption(Map);
    // Map names must be unique: with two maps of the same name the first is returned, and its
    // scene is sent, whichever the player picked.
    for (const MapSelection& map : Maps)
        if (map.Name == caption) return &map;
    return nullptr;
}

void CreateGameUi::OnMapChange() {
    const MapSelection* selected = GetSelectedMap();
    if (!selected) return Logs::Error("Invalid map selection");
    // A map without a sprite path leaves the last picture in place, while a path that loads
    // nothing clears it.
    if (MapImage && !selected->Sprite.empty()) {
        const auto& sprites = engine::SpriteLibrary::Load(selected->Sprite);
        MapImage->sprite = sprites.empty() ? nullptr : sprites.front();
    }
}

void CreateGameUi::ShowError(const std::string& text) { DialogBoxUi::ShowError(text); }

void CreateGameUi::OnCreateClick() {
    if (!ProgressUi) return Logs::Error("You need to set a ProgressUi");
    if (RequireAuthentication && !ScreenServices::Auth().IsLoggedIn())
        return ShowError("You must be logged in to create a room");
    const std::string name = Trimmed(TextOf(RoomName));
    // Counted in UTF-16 units, so a character outside the basic plane counts as two. Both limits
    // are inclusive: with the defaults 3 and 14 pass, 2 and 15 do not.
    const std::size_t length = Utf16Length(name);
    if (name.empty() || length < static_cast<std::size_t>(MinNameLength) ||
        length > static_cast<std::size_t>(MaxNameLength)) {
        return ShowError(FormatText("Invalid length of game name, shoul be between {0} and {1}",
                                        {std::to_string(MinNameLength), std::to_string(MaxNameLength)}));
    }
    const int maxPlayers = DecimalOr0(Caption(MaxPlayers));
    if (maxPlayers < MaxPlayersLowerLimit || maxPlayers > MaxPlayersUpperLimit) {
        return ShowError(FormatText("Invalid number of max players. Value should be between {0} and {1}",
                                        {std::to_string(MaxPlayersLowerLimit), std::to_string(MaxPlayersUpperLimit)}));
    }
    const MapSelection* selected = GetSelectedMap();
    if (!selected) return ShowError("Invalid map selection");
    StringDictionary options;
    options.insert_or_assign(KelDictKeys::MaxPlayers, std::to_string(maxPlayers));
    options.insert_or_assign(KelDictKeys::RoomName, name);
    options.insert_or_assign(KelDictKeys::MapName, selected->Name);
    options.insert_or_assign(KelDictKeys::SceneName, selected->Scene);
    spawners_->RequestSpawn(options, "",
                            Guarded([this](const std::shared_ptr<SpawnRequestController>& request,
                                           const std::optional<std::string>& error) {
                                if (!request) {
                                    SetShown(ProgressUi, false);
                                    const std::string text = "Failed to create a game: " + error.value_or("");
                                    ShowError(text);
                                    Logs::Error(text);
                                }
                                // Reached after a failure too: for a null request Display only
                                // drops its old subscription and returns, without showing the
                                // window.
                                ProgressUi->Display(request);
                            }));
}

}  // namespace zarvo
