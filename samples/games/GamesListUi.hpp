#pragma once
// The sample games list: the public games the master's matchmaker lists (rooms and
// lobbies), one row each; a click selects a row (a second click deselects it) and the
// join button works only with a row selected. Joining a room asks the rooms client for an
// access (with the password a dialog asks for, when the room has one), which the rooms
// client hands to the scene's room connector; joining a lobby hands the joined lobby to
// the kit's lobby window. The room password travels in the access request as it is, without
// the envelope of the log-in: this is a sample, not the game's road. The list is asked for when the window is shown on an open
// connection and when the connection comes up while it is shown. The samples' event
// ShowGamesList (a lobby left) shows the list again, or asks for it again when shown
// (HandleRoomsShowEvent). Parts unset in the scene are found by child name. Main loop only.
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Color.hpp"
#include "framework/loop/EventsChannel.hpp"
#include "framework/packets/GameInfoPacket.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "screens/kit/GenericUIList.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class GamesListUi;
class IClientSocket;
class KelLobbiesClient;
class KelMatchmakerClient;
class KelRoomsClient;

// One row of the games list.
class GamesListUiItem : public engine::Component {
public:
    GameInfoPacket RawData;
    std::int32_t GameId = 0;
    bool IsSelected = false;
    bool IsLobby = false;
    GamesListUi* ListView = nullptr;
    engine::Image* BgImage = nullptr;
    engine::Color DefaultBgColor;
    bool HasDefaultBgColor = false;  // taken from BgImage once (a copy takes its template's)
    engine::Color SelectedBgColor{0.3f, 0.45f, 0.75f, 1};
    engine::Label* Name = nullptr;
    engine::Label* Online = nullptr;
    engine::Label* MapName = nullptr;
    engine::GameObject* LockImage = nullptr;
    engine::Button* RowButton = nullptr;
    std::string UnknownMapName = "Unknown";

    bool IsPasswordProtected() const { return RawData.IsPasswordProtected; }
    void Setup(const GameInfoPacket& data);
    void SetIsSelected(bool selected);
    void OnClick();

protected:
    void Awake() override;

private:
    void ResolveParts();
    bool clickBound_ = false;
};

class GamesListUi : public ScreenWindow {
public:
    engine::GameObject* CreateRoomWindow = nullptr;
    engine::Button* GameJoinButton = nullptr;
    GamesListUiItem* ItemTemplate = nullptr;
    engine::GameObject* LayoutGroup = nullptr;
    engine::Button* RefreshButton = nullptr;
    engine::Button* CreateGameButton = nullptr;
    engine::Button* CloseButton = nullptr;
    // The master connection (the hub's unless set before creation).
    std::shared_ptr<IClientSocket> Connection;

    // The clients to talk to, before creation (tests; the hub's by default).
    void UseClients(KelMatchmakerClient& matchmaker, KelRoomsClient& rooms, KelLobbiesClient& lobbies);

    void RequestRooms();
    void Setup(const std::vector<GameInfoPacket>& games);
    void Select(GamesListUiItem& item);
    GamesListUiItem* GetSelectedItem() const;
    void UpdateGameJoinButton();
    void OnRefreshClick();
    void OnJoinGameClick();
    void OnCreateGameClick();
    void OnCloseClick();
    virtual void HandleRoomsShowEvent();
    virtual void OnJoinLobbyClick(const GameInfoPacket& game);
    virtual void OnPassReceived(const std::optional<RoomAccessPacket>& access, const std::optional<std::string>& error);

    // The rows shown, in order.
    std::vector<GamesListUiItem*> ShownRows() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    EventsChannel::Token showToken_ = 0;
    KelMatchmakerClient* matchmaker_ = nullptr;
    KelRoomsClient* rooms_ = nullptr;
    KelLobbiesClient* lobbies_ = nullptr;
    std::unique_ptr<GenericUIList<GameInfoPacket, GamesListUiItem>> list_;
};

}  // namespace zarvo
