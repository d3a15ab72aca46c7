/*
 * Mirrors one joined lobby on screen: team blocks, member rows, chat, property controls and
 * buttons. Initialize stores the lobby in Joined and Setup rebuilds the whole view; after that the
 * lobby's calls change only what an event touches. Teams and Users map names to blocks and rows
 * borrowed from two pools, and Reset or a leaving member gives them back. The ready, start and
 * leave buttons only send requests; the view changes when the lobby reports the result. The Update
 * methods work out visibility afresh from Joined, CurrentUser and the rows, so those must be
 * current before the call.
 */
#include "samples/lobbies/LobbyUi.hpp"

#include <vector>

#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/client/RoomConnector.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/logging/Logs.hpp"
#include "replication/Chat.hpp"
#include "samples/kit/SampleEventNames.hpp"
#include "samples/kit/TextFormat.hpp"
#include "samples/lobbies/LobbyChatUi.hpp"
#include "samples/lobbies/LobbyPropControllers.hpp"
#include "screens/kit/DialogBoxUi.hpp"

namespace zarvo {
namespace {

// Every component of type T on the object and below it, inactive ones too.
template <class T>
void CollectBelow(const engine::GameObject& object, std::vector<T*>& found) {
    for (T* component : object.GetComponents<T>()) found.push_back(component);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectBelow(object.Child(i), found);
}

}  // namespace

// ---- LobbyUserUi ----

void LobbyUserUi::ResolveParts() {
    if (!Username) Username = ScreenWindow::Named<engine::Label>(Owner(), "Username");
    if (!ReadyBackground) ReadyBackground = ScreenWindow::Named<engine::Image>(Owner(), "ReadyBackground");
    if (!ReadyText) ReadyText = ScreenWindow::Named<engine::Label>(Owner(), "ReadyText");
}

// Rows are reused for other members, so the name and both flags of the last one are wiped before
// the row goes back to the pool and again when it is taken.
void LobbyUserUi::Reset() {
    ResolveParts();
    if (Username) Username->text.clear();
    IsCurrentPlayer = false;
    IsMaster = false;
    SetReady(false);
}

void LobbyUserUi::Setup(const LobbyMemberData& data) {
    ResolveParts();
    RawData = data;
    if (Username) Username->text = Chat::EscapeMarkup(data.Username);
    SetReady(data.IsReady);
}

void LobbyUserUi::SetReady(bool ready) {
    IsReady = ready;
    if (ReadyBackground) ReadyBackground->color = ready ? ReadyColor : NotReadyColor;
    if (ReadyText) ReadyText->text = ready ? ReadyNotification : NotReadyNotification;
}

void LobbyUserUi::SetReadyStatusVisibility(bool visible) { ScreenWindow::SetShown(ReadyBackground, visible); }

// ---- LobbyTeamUi ----

void LobbyTeamUi::ResolveParts() {
    if (!TeamName) TeamName = ScreenWindow::Named<engine::Label>(Owner(), "TeamName");
    if (!UsersLayoutGroup) UsersLayoutGroup = ScreenWindow::FindNamed(Owner(), "UsersLayoutGroup");
    if (!Header) Header = ScreenWindow::FindNamed(Owner(), "Header");
    if (!JoinButton) JoinButton = ScreenWindow::Named<engine::Button>(Owner(), "JoinButton");
    if (!Lobby && Owner().Parent()) Lobby = Owner().Parent()->GetComponentInParent<LobbyUi>();
    // ResolveParts runs in Awake and in each Setup of a reused block; without the flag one click
    // would ask to join several times.
    if (JoinButton && !clickBound_) {
        JoinButton->onClick.Subscribe([this] { OnJoinClick(); });
        clickBound_ = true;
    }
}

void LobbyTeamUi::Awake() { ResolveParts(); }

void LobbyTeamUi::Setup(const std::string& name, const LobbyTeamData& data) {
    ResolveParts();
    // Name is the lobby's key for the team, sent by OnJoinClick, while the title shown comes from
    // data.Name.
    Name = name;
    RawData = data;
    UpdateName();
    ScreenWindow::SetShown(Header, !(name.empty() && DisableHeaderIfNameIsEmpty));
}

// A team "Red" with limits 1 and 5 reads "Red (min: 1, max:5)" when ShowMinMax is set.
void LobbyTeamUi::UpdateName() {
    if (!TeamName) return;
    TeamName->text = Chat::EscapeMarkup(RawData.Name);
    if (ShowMinMax)
        TeamName->text += FormatText(" (min: {0}, max:{1})",
                                     {std::to_string(RawData.MinPlayers), std::to_string(RawData.MaxPlayers)});
}

// Shows again the header that Setup may have hidden for a nameless team, so the next use of the
// block starts with it.
void LobbyTeamUi::Reset() { ScreenWindow::SetShown(Header, true); }

void LobbyTeamUi::OnJoinClick() {
    JoinedLobby* lobby = Lobby ? Lobby->Lobby() : nullptr;
    if (!lobby) return;
    auto promise = Kel::Events().FireWithPromise(KelEventNames::ShowLoading, std::string("Switching teams"));
    // The callback holds no pointer to the block, which may be back in the pool by then. On
    // success nothing is drawn here: the move is shown by OnMemberTeamChanged.
    lobby->JoinTeam(Name, [promise](bool successful, const std::optional<std::string>& error) {
        promise->Finish();
        if (successful) return;
        DialogBoxUi::ShowError(error.value_or(""));
        Logs::Error(error.value_or(""));
    });
}

// ---- LobbyUi: set-up ----

void LobbyUi::Awake() { ResolveParts(); }

void LobbyUi::ResolveParts() {
    // One pass only: a second one would bind the buttons twice.
    if (partsResolved_) return;
    partsResolved_ = true;
    if (!UserTemplate) UserTemplate = Owner().GetComponentInChildren<LobbyUserUi>(true);
    if (!TeamTemplate) TeamTemplate = Owner().GetComponentInChildren<LobbyTeamUi>(true);
    if (!TeamsLayoutGroup) TeamsLayoutGroup = FindNamed(Owner(), "TeamsLayoutGroup");
    if (!Chat) Chat = Owner().GetComponentInChildren<LobbyChatUi>(true);
    if (!PropControllers) PropControllers = Owner().GetComponentInChildren<LobbyPropControllersUi>(true);
    Resolve(LobbyName, "LobbyName");
    Resolve(LobbyType, "LobbyType");
    Resolve(GameStatus, "GameStatus");
    Resolve(PlayerCount, "PlayerCount");
    Resolve(PlayButton, "PlayButton");
    Resolve(ReadyButton, "ReadyButton");
    Resolve(StartButton, "StartButton");
    Resolve(LeaveButton, "LeaveButton");
    if (!ReadyButtonTick) ReadyButtonTick = FindNamed(Owner(), "ReadyButtonTick");
    const std::pair<engine::Button*, void (LobbyUi::*)()> bindings[] = {
        {PlayButton, &LobbyUi::OnPlayClick},
        {ReadyButton, &LobbyUi::OnReadyClick},
        {StartButton, &LobbyUi::OnStartGameClick},
        {LeaveButton, &LobbyUi::OnLeaveClick},
    };
    for (const auto& [button, handler] : bindings)
        if (button) Listen(button->onClick, [this, handler = handler] { (this->*handler)(); });
}

void LobbyUi::OnDestroy() {
    // Cleared only when the lobby still reports here, so another window that has taken over as
    // listener is not cut off.
    if (Joined && Joined->Listener() == this) Joined->SetListener(nullptr);
    ScreenWindow::OnDestroy();
}

void LobbyUi::InitializeCollectionsIfNecessary() {
    ResolveParts();
    // Built once and only with a template; without a pool no block or row is made, so entries in
    // Teams or Users mean their pool exists.
    if (!TeamsPool && TeamTemplate) TeamsPool = std::make_unique<GenericPool<LobbyTeamUi>>(TeamTemplate);
    if (!UsersPool && UserTemplate) UsersPool = std::make_unique<GenericPool<LobbyUserUi>>(UserTemplate);
}

void LobbyUi::Reset() {
    InitializeCollectionsIfNecessary();
    SetShown(PlayButton, false);
    if (LobbyName) LobbyName->text.clear();
    for (auto& [name, team] : Teams) {
        team->Reset();
        TeamsPool->Store(team);
    }
    for (auto& [name, row] : Users) {
        row->Reset();
        UsersPool->Store(row);
    }
    // The pools may hand these rows out again, so neither map may keep pointing at them.
    Teams.clear();
    Users.clear();
    if (Chat) Chat->Clear();
}

void LobbyUi::Setup(JoinedLobby& lobby) {
    Reset();
    // Noted before OnLobbyStateChange below reads it: a lobby opened in mid-game must not start
    // the automatic join.
    wasGameRunningWhenOpened_ = lobby.State() == LobbyState::GameInProgress;
    CurrentUser = lobby.Data.CurrentUserUsername;
    if (LobbyName) LobbyName->text = Chat::EscapeMarkup(lobby.LobbyName());
    if (LobbyType) LobbyType->text = Chat::EscapeMarkup(lobby.Data.LobbyType);
    // Teams come before members, since CreateMemberView hangs each row under its team's block.
    for (const auto& [name, team] : lobby.Teams)
        if (LobbyTeamUi* block = CreateTeamView(name, *team)) Teams[name] = block;
    for (const auto& [name, member] : lobby.Members)
        if (LobbyUserUi* row = CreateMemberView(*member)) Users[name] = row;
    if (PropControllers) PropControllers->Setup(lobby.Data.Controls);
    if (const auto it = lobby.Members.find(CurrentUser); it != lobby.Members.end()) IsReady = it->second->IsReady;
    OnLobbyStateChange(lobby.State());
    OnMasterChanged(lobby.Data.GameMaster);
    UpdateTeamJoinButtons();
    UpdateReadyButton();
    UpdateStartGameButton();
    UpdatePlayerCount();
}

LobbyTeamUi* LobbyUi::CreateTeamView(const std::string& name, const LobbyTeamData& data) {
    if (!TeamsPool) return nullptr;
    LobbyTeamUi* block = TeamsPool->GetResource();
    block->Lobby = this;
    block->Setup(name, data);
    block->Owner().SetActive(true);
    if (TeamsLayoutGroup) block->Owner().SetParent(TeamsLayoutGroup);
    // A reused block may sit anywhere among its siblings; going last keeps the blocks in the order
    // Setup walks lobby.Teams.
    block->Owner().SetAsLastSibling();
    return block;
}

LobbyUserUi* LobbyUi::CreateMemberView(const LobbyMemberData& member) {
    if (!UsersPool) return nullptr;
    LobbyUserUi* row = UsersPool->GetResource();
    row->Reset();
    row->Owner().SetActive(true);
    row->Setup(member);
    // Both flags must be set before GenerateUsernameText reads them; Setup has written the bare
    // name, which is replaced below.
    row->IsCurrentPlayer = member.Username == CurrentUser;
    row->IsMaster = Joined && member.Username == Joined->Data.GameMaster;
    const auto team = Teams.find(member.Team);
    if (team == Teams.end() || !team->second->UsersLayoutGroup) {
        // The row is still returned, so the member stays in Users and in the player count.
        Logs::Warn("No team block for the member's team: " + member.Team);
    } else {
        row->Owner().SetParent(team->second->UsersLayoutGroup);
        row->Owner().SetAsLastSibling();
    }
    if (row->IsCurrentPlayer) IsReady = member.IsReady;
    row->SetReadyStatusVisibility(ShowsReadyIndicators());
    if (row->Username) row->Username->text = GenerateUsernameText(*row);
    return row;
}

std::string LobbyUi::GenerateUsernameText(const LobbyUserUi& row) const {
    // Only the user name is escaped; the two additions go in as they are, so they may carry
    // markup. The game master's own row gets both, CurrentPlayerText first.
    std::string text = Chat::EscapeMarkup(row.RawData.Username);
    if (row.IsCurrentPlayer) text += CurrentPlayerText;
    if (row.IsMaster) text += MasterText;
    return text;
}

// ---- LobbyUi: buttons ----

void LobbyUi::OnPlayClick() {
    if (!Joined) return;
    // Reached from the play button and from the automatic join in OnLobbyStateChange; a refusal is
    // logged without a dialog.
    Joined->GetLobbyRoomAccess(Guarded([this](const std::shared_ptr<RoomAccessPacket>& access,
                                              const std::optional<std::string>& error) {
        if (access) return OnRoomAccessReceived(*access);
        Logs::Error("Failed: " + error.value_or(""));
    }));
}

void LobbyUi::OnRoomAccessReceived(const RoomAccessPacket& access) {
    if (RoomConnector::Instance()) RoomConnector::Connect(access);
}

void LobbyUi::OnStartGameClick() {
    if (!Joined) return;
    Joined->StartGame([](bool successful, const std::optional<std::string>& error) {
        if (!successful) Logs::Error(error.value_or(""));
    });
}

void LobbyUi::OnReadyClick() {
    // A click does not change IsReady itself: while it is false, two quick clicks before the
    // lobby's answer both ask for true.
    if (Joined) Joined->SetReadyStatus(!IsReady);
}

void LobbyUi::OnLeaveClick() {
    if (Joined) Joined->Leave();
}

// ---- LobbyUi: what is shown ----

bool LobbyUi::InPreparations() const { return Joined && Joined->State() == LobbyState::Preparations; }

// InPreparations is false without a lobby, so Joined is set by the time its data is read.
bool LobbyUi::ShowsReadyIndicators() const { return InPreparations() && Joined->Data.EnableReadySystem; }

LobbyUserUi* LobbyUi::Row(const std::string& username) const {
    const auto it = Users.find(username);
    return it == Users.end() ? nullptr : it->second;
}

void LobbyUi::UpdateTeamJoinButtons() {
    if (!Joined) return;
    const auto self = Joined->Members.find(CurrentUser);
    const std::string ownTeam = self != Joined->Members.end() ? self->second->Team : std::string();
    // With team switching on, teams Red and Blue and the player in Red, only Blue gets a join
    // button. A user who is not among the members has an empty own team, so each named team gets
    // one.
    for (auto& [name, block] : Teams)
        SetShown(block->JoinButton, Joined->Data.EnableTeamSwitching && name != ownTeam);
}

void LobbyUi::UpdateReadyButton() {
    SetShown(ReadyButton, Joined && Joined->Data.EnableReadySystem && InPreparations());
    const LobbyUserUi* self = Row(CurrentUser);
    SetShown(ReadyButtonTick, self != nullptr && self->IsReady);
}

void LobbyUi::UpdateStartGameButton() {
    SetShown(StartButton, Joined && CurrentUser == Joined->Data.GameMaster && InPreparations() &&
                              Joined->Data.EnableManualStart);
}

void LobbyUi::UpdatePlayButton() { SetShown(PlayButton, Joined && Joined->State() == LobbyState::GameInProgress); }

void LobbyUi::UpdateControls() {
    const bool allowed = Joined && CurrentUser == Joined->Data.GameMaster && InPreparations();
    std::vector<LobbyPropControllersUi*> found;
    // Looks through the whole tree instead of using PropControllers, so that further property
    // panels under the window follow too.
    CollectBelow(Owner(), found);
    for (LobbyPropControllersUi* controls : found) {
        controls->AllowEditing = allowed;
        controls->OnAllowEditingChange(allowed);
    }
}

void LobbyUi::UpdatePlayerCount() {
    // Counts the rows in Users, so add or remove the row first: 3 rows and a limit of 10 give "3
    // Players (10 Max)".
    if (PlayerCount && Joined)
        PlayerCount->text = FormatText("{0} Players ({1} Max)",
                                       {std::to_string(Users.size()), std::to_string(Joined->Data.MaxPlayers)});
}

void LobbyUi::UpdatePlayerStates() {
    const bool shown = ShowsReadyIndicators();
    for (auto& [name, row] : Users) row->SetReadyStatusVisibility(shown);
}

// ---- LobbyUi: the lobby's calls ----

void LobbyUi::Initialize(JoinedLobby& lobby) {
    // shared_from_this needs a lobby already owned by a shared_ptr and throws bad_weak_ptr
    // otherwise. Joined comes before Setup because the rows and the Update methods read it.
    Joined = lobby.shared_from_this();
    Owner().SetActive(true);
    Setup(lobby);
}

void LobbyUi::OnMemberPropertyChanged(const LobbyMemberData&, const std::string&, const std::string&) {}

void LobbyUi::OnMemberJoined(const LobbyMemberData& member) {
    if (LobbyUserUi* row = CreateMemberView(member)) Users[member.Username] = row;
    UpdateStartGameButton();
    UpdatePlayerCount();
}

void LobbyUi::OnMemberLeft(const LobbyMemberData& member) {
    if (LobbyUserUi* row = Row(member.Username)) {
        // Taken out of the map before the pool gets it, so Users does not name a stored row.
        Users.erase(member.Username);
        row->Reset();
        UsersPool->Store(row);
    }
    UpdateStartGameButton();
    UpdatePlayerCount();
}

void LobbyUi::OnLobbyLeft() {
    Owner().SetActive(false);
    Kel::Events().Fire(SampleEventNames::ShowGamesList);  // back at the games list
}

void LobbyUi::OnChatMessageReceived(const LobbyChatPacket& message) {
    if (Chat) Chat->OnMessageReceived(message);
}

void LobbyUi::OnLobbyPropertyChanged(const std::string& property, const std::string& value) {
    if (PropControllers) PropControllers->OnPropertyChange(property, value);
}

void LobbyUi::OnMasterChanged(const std::string& masterUsername) {
    const bool readySystem = Joined && Joined->Data.EnableReadySystem;
    for (auto& [name, row] : Users) {
        row->SetReadyStatusVisibility(readySystem);
        // The row marks follow the name passed in, but the start button and the controls compare
        // with Joined->Data.GameMaster, so the lobby's data must hold the new master by now.
        row->IsMaster = name == masterUsername;
        if (row->Username) row->Username->text = GenerateUsernameText(*row);
    }
    UpdateStartGameButton();
    UpdateControls();
}

void LobbyUi::OnMemberReadyStatusChanged(const LobbyMemberData& member, bool isReady) {
    if (LobbyUserUi* row = Row(member.Username)) {
        row->SetReady(isReady);
        if (member.Username == CurrentUser) {
            IsReady = isReady;
            UpdateReadyButton();
        }
    }
    UpdateStartGameButton();
}

void LobbyUi::OnMemberTeamChanged(const LobbyMemberData& member, const LobbyTeamData&) {
    if (LobbyUserUi* row = Row(member.Username)) {
        // member.Team must already be the new team. With no block for it the row stays where it is
        // and keeps its old RawData.Team.
        const auto block = Teams.find(member.Team);
        if (block == Teams.end() || !block->second->UsersLayoutGroup) {
            Logs::Warn("No team block for the member's new team: " + member.Team);
        } else {
            row->RawData.Team = member.Team;
            row->Owner().SetParent(block->second->UsersLayoutGroup);
            row->Owner().SetAsLastSibling();
        }
        if (member.Username == CurrentUser) UpdateReadyButton();
    }
    UpdateTeamJoinButtons();
    UpdateStartGameButton();
}

void LobbyUi::OnLobbyStatusTextChanged(const std::string& statusText) {
    if (GameStatus) GameStatus->text = Chat::EscapeMarkup(statusText);
}

void LobbyUi::OnLobbyStateChange(LobbyState state) {
    // The Update methods ask Joined for its state and do not use the argument, so the lobby must
    // have switched before this call.
    UpdateStartGameButton();
    UpdateReadyButton();
    UpdatePlayButton();
    UpdateControls();
    UpdatePlayerStates();
    // With AutoJoinGameWhenReady, a lobby opened in Preparations joins the room when the game
    // starts; one opened with the game running waits for a click on the play button.
    if (state == LobbyState::GameInProgress && AutoJoinGameWhenReady && !wasGameRunningWhenOpened_) OnPlayClick();
}

}  // namespace zarvo
