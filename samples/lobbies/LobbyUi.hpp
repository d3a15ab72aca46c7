#pragma once
// The sample lobby window: one lobby the player joined on the master, as its JoinedLobby
// reports it. It is the lobby's listener: the lobby object applies each master push to its
// own copy and then calls one listener operation, after which the window only redraws.
// Teams are LobbyTeamUi blocks and members LobbyUserUi rows, both taken from pools over
// their scene templates and returned there (never destroyed). It shows the lobby's name,
// type, status text and player count, and the ready, start, play and team-join buttons by
// these rules:
//   member ready indicators  Preparations and EnableReadySystem (a master change shows
//                            them whenever EnableReadySystem is on)
//   ReadyButton              EnableReadySystem and Preparations; its tick is the player's flag
//   StartButton              the player is the game master, Preparations, EnableManualStart
//   PlayButton               GameInProgress
//   team join buttons        EnableTeamSwitching, on every team but the player's own
//   property editing         the player is the game master and Preparations
// A lobby that reaches GameInProgress while the window is open joins its game at once when
// AutoJoinGameWhenReady is set; one opened while its game runs waits for the play button.
// User names are escaped before they go into rich text. The chat pane (LobbyChatUi) and
// the property controls (LobbyPropControllersUi) are optional. Parts unset in the scene
// are found by child name at first use. Main loop only.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Color.hpp"
#include "framework/client/ILobbyListener.hpp"
#include "framework/packets/RoomAccessPacket.hpp"
#include "screens/kit/GenericPool.hpp"
#include "screens/kit/ScreenWindow.hpp"

namespace engine {
class Button;
class Image;
class Label;
}  // namespace engine

namespace zarvo {

class JoinedLobby;
class LobbyChatUi;
class LobbyPropControllersUi;
class LobbyUi;

// One member row.
class LobbyUserUi : public engine::Component {
public:
    engine::Label* Username = nullptr;
    engine::Image* ReadyBackground = nullptr;
    engine::Label* ReadyText = nullptr;
    std::string ReadyNotification = "READY";
    engine::Color ReadyColor{0.34901962f, 0.62352943f, 0.16078432f, 1};
    std::string NotReadyNotification = "NOT READY";
    engine::Color NotReadyColor{0.4f, 0.4f, 0.4f, 1};

    LobbyMemberData RawData;
    bool IsCurrentPlayer = false;
    bool IsMaster = false;
    bool IsReady = false;

    virtual void Reset();
    void Setup(const LobbyMemberData& data);
    void SetReady(bool ready);
    void SetReadyStatusVisibility(bool visible);
    void ResolveParts();
};

// One team block.
class LobbyTeamUi : public engine::Component {
public:
    engine::Label* TeamName = nullptr;
    engine::GameObject* UsersLayoutGroup = nullptr;
    engine::GameObject* Header = nullptr;
    bool DisableHeaderIfNameIsEmpty = true;
    engine::Button* JoinButton = nullptr;
    bool ShowMinMax = true;
    LobbyUi* Lobby = nullptr;  // the nearest LobbyUi above it when unset

    LobbyTeamData RawData;
    std::string Name;

    virtual void Setup(const std::string& name, const LobbyTeamData& data);
    virtual void UpdateName();
    virtual void OnJoinClick();
    void Reset();
    void ResolveParts();

protected:
    void Awake() override;

private:
    bool clickBound_ = false;
};

class LobbyUi : public ScreenWindow, public ILobbyListener {
public:
    // ---- Parts ----
    LobbyUserUi* UserTemplate = nullptr;
    LobbyTeamUi* TeamTemplate = nullptr;
    engine::GameObject* TeamsLayoutGroup = nullptr;
    LobbyChatUi* Chat = nullptr;
    LobbyPropControllersUi* PropControllers = nullptr;
    engine::Label* LobbyName = nullptr;
    engine::Label* LobbyType = nullptr;
    engine::Label* GameStatus = nullptr;
    engine::Label* PlayerCount = nullptr;
    engine::Button* PlayButton = nullptr;
    engine::Button* ReadyButton = nullptr;
    engine::GameObject* ReadyButtonTick = nullptr;
    engine::Button* StartButton = nullptr;
    engine::Button* LeaveButton = nullptr;

    // ---- Settings ----
    std::string MasterText = "<color=orange> (Master)</color>";
    std::string CurrentPlayerText = "<color=green> (You)</color>";
    bool AutoJoinGameWhenReady = true;

    // ---- State ----
    std::map<std::string, LobbyTeamUi*> Teams;
    std::unique_ptr<GenericPool<LobbyTeamUi>> TeamsPool;
    std::map<std::string, LobbyUserUi*> Users;
    std::unique_ptr<GenericPool<LobbyUserUi>> UsersPool;
    bool IsReady = false;
    std::shared_ptr<JoinedLobby> Joined;  // the lobby shown
    std::string CurrentUser;

    JoinedLobby* Lobby() const { return Joined.get(); }

    virtual void InitializeCollectionsIfNecessary();
    virtual void Reset();
    virtual void Setup(JoinedLobby& lobby);
    virtual LobbyTeamUi* CreateTeamView(const std::string& name, const LobbyTeamData& data);
    virtual LobbyUserUi* CreateMemberView(const LobbyMemberData& member);
    virtual std::string GenerateUsernameText(const LobbyUserUi& row) const;
    virtual void OnPlayClick();
    virtual void OnRoomAccessReceived(const RoomAccessPacket& access);
    virtual void OnStartGameClick();
    virtual void OnReadyClick();
    virtual void OnLeaveClick();
    virtual void UpdateTeamJoinButtons();
    virtual void UpdateReadyButton();
    virtual void UpdateStartGameButton();
    virtual void UpdatePlayButton();
    virtual void UpdateControls();
    virtual void UpdatePlayerCount();
    virtual void UpdatePlayerStates();

    // ---- ILobbyListener ----
    void Initialize(JoinedLobby& lobby) override;
    void OnMemberPropertyChanged(const LobbyMemberData& member, const std::string& property,
                                 const std::string& value) override;
    void OnMemberJoined(const LobbyMemberData& member) override;
    void OnMemberLeft(const LobbyMemberData& member) override;
    void OnLobbyLeft() override;
    void OnChatMessageReceived(const LobbyChatPacket& message) override;
    void OnLobbyPropertyChanged(const std::string& property, const std::string& value) override;
    void OnMasterChanged(const std::string& masterUsername) override;
    void OnMemberReadyStatusChanged(const LobbyMemberData& member, bool isReady) override;
    void OnMemberTeamChanged(const LobbyMemberData& member, const LobbyTeamData& team) override;
    void OnLobbyStatusTextChanged(const std::string& statusText) override;
    void OnLobbyStateChange(LobbyState state) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ResolveParts();
    bool InPreparations() const;
    // Ready indicators shown exactly when the lobby is in Preparations with the ready system.
    bool ShowsReadyIndicators() const;
    LobbyUserUi* Row(const std::string& username) const;
    bool partsResolved_ = false;
    bool wasGameRunningWhenOpened_ = false;
};

}  // namespace zarvo
