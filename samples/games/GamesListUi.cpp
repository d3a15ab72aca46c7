/*
 * Shows the games the matchmaker finds as selectable rows and lets the player join one.
 * RequestRooms fetches the list and Setup fills a row per game; a click on a row goes through its
 * ListView to Select, which keeps at most one row marked, and the join button follows that mark.
 * Joining branches on the selected row into a lobby, an open room or a room that first asks for a
 * password. The selection lives only in the rows' IsSelected, so filling the rows again clears it.
 */
#include "samples/games/GamesListUi.hpp"

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/ILobbyListener.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/client/KelLobbiesClient.hpp"
#include "framework/client/KelMatchmakerClient.hpp"
#include "framework/client/KelRoomsClient.hpp"
#include "framework/hub/DialogBoxData.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/packets/KelDictKeys.hpp"
#include "samples/kit/SampleEventNames.hpp"
#include "screens/kit/DialogBoxUi.hpp"
#include "screens/kit/KelUi.hpp"
#include "screens/kit/ScreenServices.hpp"

namespace zarvo {

// ---- GamesListUiItem ----

void GamesListUiItem::Awake() {
    ResolveParts();
    // One subscription only: Select toggles, so a click handled twice would select the row and at
    // once clear it again.
    if (RowButton && !clickBound_) {
        RowButton->onClick.Subscribe([this] { OnClick(); });
        clickBound_ = true;
    }
}

void GamesListUiItem::ResolveParts() {
    if (!BgImage) BgImage = Owner().GetComponent<engine::Image>();
    // Taken once, the first time the image is known. Setup calls this again for rows that may
    // still be painted as selected, and reading the colour then would make SelectedBgColor the
    // default.
    if (BgImage && !HasDefaultBgColor) {
        DefaultBgColor = BgImage->color;
        HasDefaultBgColor = true;
    }
    if (!Name) Name = ScreenWindow::Named<engine::Label>(Owner(), "Name");
    if (!Online) Online = ScreenWindow::Named<engine::Label>(Owner(), "Online");
    if (!MapName) MapName = ScreenWindow::Named<engine::Label>(Owner(), "MapName");
    if (!LockImage) LockImage = ScreenWindow::FindNamed(Owner(), "LockImage");
    if (!RowButton) RowButton = Owner().GetComponent<engine::Button>();
}

void GamesListUiItem::Setup(const GameInfoPacket& data) {
    ResolveParts();  // the template row may never have been awake
    RawData = data;
    IsLobby = data.Type == GameInfoType::Lobby;
    SetIsSelected(false);
    if (Name) Name->text = data.Name;
    GameId = data.Id;
    ScreenWindow::SetShown(LockImage, IsPasswordProtected());
    // Without a positive limit only the count is shown: 3 players give "3", or "3/10" with a limit
    // of 10.
    if (Online)
        Online->text = data.MaxPlayers <= 0
                           ? std::to_string(data.OnlinePlayers)
                           : std::to_string(data.OnlinePlayers) + "/" + std::to_string(data.MaxPlayers);
    if (MapName) {
        // The default iterator only fills the other branch when there are no properties; the next
        // line tests data.Properties first, so it is never compared or read.
        const auto map = data.Properties ? data.Properties->find(KelDictKeys::MapName) : StringDictionary::const_iterator{};
        MapName->text = data.Properties && map != data.Properties->end() ? map->second : UnknownMapName;
    }
}

void GamesListUiItem::SetIsSelected(bool selected) {
    IsSelected = selected;
    const engine::Color bg = selected ? SelectedBgColor : DefaultBgColor;
    if (BgImage) BgImage->color = bg;
    // The row's button paints the image in every frame, so the row's colour is its
    // button's too: the same while hovered, a little darker while pressed.
    if (RowButton) {
        RowButton->normalColor = RowButton->highlightedColor = bg;
        // Only the colour channels are darkened: 0.8 becomes 0.68, and the alpha stays.
        RowButton->pressedColor = {bg.r * 0.85f, bg.g * 0.85f, bg.b * 0.85f, bg.a};
    }
}

void GamesListUiItem::OnClick() {
    if (ListView) ListView->Select(*this);
}

// ---- GamesListUi ----

void GamesListUi::UseClients(KelMatchmakerClient& matchmaker, KelRoomsClient& rooms, KelLobbiesClient& lobbies) {
    matchmaker_ = &matchmaker;
    rooms_ = &rooms;
    lobbies_ = &lobbies;
}

void GamesListUi::Awake() {
    // UseClients sets all three clients together, so testing one is enough, and clients given
    // before Awake are kept.
    if (!matchmaker_) UseClients(Kel::Client().Matchmaker, Kel::Client().Rooms, Kel::Client().Lobbies);
    if (!Connection) Connection = ScreenServices::Connection();
    Resolve(GameJoinButton, "GameJoinButton");
    Resolve(ItemTemplate, "GamesListUiItem");
    Resolve(RefreshButton, "RefreshButton");
    Resolve(CreateGameButton, "CreateGameButton");
    Resolve(CloseButton, "CloseButton");
    // The rows go beside the template unless another parent is set. If either is missing, list_
    // stays null and the window works without rows.
    if (!LayoutGroup && ItemTemplate) LayoutGroup = ItemTemplate->Owner().Parent();
    if (ItemTemplate && LayoutGroup) {
        ItemTemplate->ListView = this;
        list_ = std::make_unique<GenericUIList<GameInfoPacket, GamesListUiItem>>(ItemTemplate->Owner(), *LayoutGroup);
    }
    const std::pair<engine::Button*, void (GamesListUi::*)()> bindings[] = {
        {GameJoinButton, &GamesListUi::OnJoinGameClick},
        {RefreshButton, &GamesListUi::OnRefreshClick},
        {CreateGameButton, &GamesListUi::OnCreateGameClick},
        {CloseButton, &GamesListUi::OnCloseClick},
    };
    // The handler is copied into the lambda because the table is gone once Awake returns.
    for (const auto& [button, handler] : bindings)
        if (button) Listen(button->onClick, [this, handler = handler] { (this->*handler)(); });
    // Covers a connection made while the window is open; OnEnable covers a window opened when
    // already connected.
    if (Connection)
        Listen(Connection->Connected(), [this] {
            if (Owner().ActiveInHierarchy()) RequestRooms();
        });
    UpdateGameJoinButton();
    // A manual subscription that captures this: OnDestroy gives the token back, or the event would
    // call a destroyed window.
    showToken_ = Kel::Events().SubscribeManual(SampleEventNames::ShowGamesList,
                                               [this](const std::any&, const std::any&) { HandleRoomsShowEvent(); });
}

void GamesListUi::OnDestroy() {
    if (showToken_ != 0) Kel::Events().Unsubscribe(SampleEventNames::ShowGamesList, showToken_);
    showToken_ = 0;
    ScreenWindow::OnDestroy();
}

void GamesListUi::OnEnable() {
    if (Connection && Connection->IsConnected()) RequestRooms();
}

void GamesListUi::RequestRooms() {
    if (!Connection || !Connection->IsConnected())
        return Logs::Error("Tried to request rooms, but no connection was set");
    auto promise = Kel::Events().FireWithPromise(KelEventNames::ShowLoading, std::string("Retrieving Rooms list..."));
    matchmaker_->FindGames(StringDictionary{}, Guarded([this, promise](const std::vector<GameInfoPacket>& games) {
                               // The callback shares the promise with RequestRooms and ends the
                               // loading notice before the rows are rebuilt.
                               promise->Finish();
                               Setup(games);
                           }));
}

void GamesListUi::Setup(const std::vector<GameInfoPacket>& games) {
    if (list_) {
        list_->Generate(games, [this](const GameInfoPacket& game, GamesListUiItem& row) {
            row.ListView = this;
            row.Setup(game);
        });
    }
    // Needed after the rows are filled: each row's Setup clears its mark, so the button must be
    // switched off again.
    UpdateGameJoinButton();
}

std::vector<GamesListUiItem*> GamesListUi::ShownRows() const {
    std::vector<GamesListUiItem*> rows;
    if (!list_) return rows;
    // Inactive rows are left out, so a mark left on a hidden row cannot count as the player's
    // choice.
    for (engine::GameObject* row : list_->Rows())
        if (row->ActiveSelf())
            if (auto* item = row->GetComponent<GamesListUiItem>()) rows.push_back(item);
    return rows;
}

void GamesListUi::Select(GamesListUiItem& clicked) {
    // A click on the marked row clears it, a click on another moves the mark. With A marked,
    // clicking B gives A false and B true; clicking B again leaves none.
    for (GamesListUiItem* row : ShownRows()) row->SetIsSelected(!row->IsSelected && row == &clicked);
    UpdateGameJoinButton();
}

GamesListUiItem* GamesListUi::GetSelectedItem() const {
    for (GamesListUiItem* row : ShownRows())
        if (row->IsSelected) return row;
    return nullptr;
}

void GamesListUi::UpdateGameJoinButton() {
    if (GameJoinButton) GameJoinButton->interactable = GetSelectedItem() != nullptr;
}

void GamesListUi::OnRefreshClick() { RequestRooms(); }

void GamesListUi::OnJoinGameClick() {
    const GamesListUiItem* selected = GetSelectedItem();
    if (!selected) return;
    if (selected->IsLobby) return OnJoinLobbyClick(selected->RawData);
    // Copied out of the row, since a refresh may fill the row with another game while the password
    // dialog is open.
    const std::int32_t roomId = selected->GameId;
    auto received = Guarded([this](const std::optional<RoomAccessPacket>& access,
                                   const std::optional<std::string>& error) { OnPassReceived(access, error); });
    if (!selected->IsPasswordProtected()) return rooms_->GetAccess(roomId, received);
    auto dialog = DialogBoxData::CreateTextInput(
        "Room is password protected. Please enter the password to proceed",
        Guarded([this, roomId, received](const std::string& password) { rooms_->GetAccess(roomId, received, password); }),
        "OK");
    // Fire tells whether anything handled the event; without a handler no password can be entered
    // and no access is asked for, so that is logged.
    if (!Kel::Events().Fire(KelEventNames::ShowDialogBox, dialog))
        Logs::Error(std::string("Tried to show an input to enter room password, but nothing handled the event: ") +
                    KelEventNames::ShowDialogBox);
}

void GamesListUi::OnPassReceived(const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error) {
    if (access) return;  // the rooms client hands it to the scene's room connector
    DialogBoxUi::ShowError(error.value_or(""));
    Logs::Error(error.value_or(""));
}

void GamesListUi::OnJoinLobbyClick(const GameInfoPacket& game) {
    auto promise = Kel::Events().FireWithPromise(KelEventNames::ShowLoading, std::string("Joining lobby"));
    lobbies_->JoinLobby(game.Id, Guarded([this, promise](const std::shared_ptr<JoinedLobby>& lobby,
                                                         const std::optional<std::string>& error) {
                            promise->Finish();
                            if (!lobby) return DialogBoxUi::ShowError(error.value_or(""));
                            Owner().SetActive(false);
                            // The lobby window must carry an ILobbyListener component: it is shown
                            // only once that is found, and the lobby is attached to it last.
                            engine::GameObject* window = KelUi::Instance() ? KelUi::Instance()->LobbyUi : nullptr;
                            ILobbyListener* listener = window ? window->GetComponent<ILobbyListener>() : nullptr;
                            if (!listener) {
                                return Logs::Error(
                                    "Couldn't find appropriate UI element to display lobby data in the scene. "
                                    "Override OnJoinLobbyClick method, if you want to handle this differently");
                            }
                            window->SetActive(true);
                            lobby->SetListener(listener);
                        }));
}

void GamesListUi::OnCreateGameClick() {
    if (!CreateRoomWindow) return Logs::Error("You need to set a CreateRoomWindow");
    CreateRoomWindow->SetActive(true);
}

void GamesListUi::OnCloseClick() { Owner().SetActive(false); }

void GamesListUi::HandleRoomsShowEvent() {
    if (!Owner().ActiveSelf()) return Owner().SetActive(true);  // shown: the list is asked for again
    // An active window gets no OnEnable, so the request has to be made here.
    if (Connection && Connection->IsConnected()) RequestRooms();
}

}  // namespace zarvo
