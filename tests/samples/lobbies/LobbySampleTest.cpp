// The sample lobby window, its chat pane, the create-lobby window and the property
// controls. The window's rules are checked on a lobby copy fed its pushes directly (on a
// connection that only records what is sent); creation, team switching and property
// changes go to the master's real lobbies module with the sample factories, with two
// logged-in members on connections the host accepted. Judged by the requests sent, what
// the widgets show, the dialogs raised and the log lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/Input.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/EventSystem.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "framework/client/JoinedLobby.hpp"
#include "framework/client/KelLobbiesClient.hpp"
#include "framework/master/lobbies/BaseLobby.hpp"
#include "framework/master/lobbies/DemoLobbyFactories.hpp"
#include "framework/master/lobbies/LobbiesModule.hpp"
#include "framework/wire/SerializationExtensions.hpp"
#include "replication/Chat.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "samples/lobbies/LobbyChatUi.hpp"
#include "samples/lobbies/LobbyCreateUi.hpp"
#include "samples/lobbies/LobbyPropControllers.hpp"
#include "samples/lobbies/LobbyUi.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"

namespace zarvo {
namespace {

using test::FakeClientSocket;

std::shared_ptr<LobbyTeamData> Team(const std::string& name, std::int32_t min, std::int32_t max) {
    auto team = std::make_shared<LobbyTeamData>();
    team->Name = name;
    team->MinPlayers = min;
    team->MaxPlayers = max;
    return team;
}

std::shared_ptr<LobbyMemberData> Member(const std::string& name, const std::string& team, bool ready = false) {
    auto member = std::make_shared<LobbyMemberData>();
    member->Username = name;
    member->Team = team;
    member->IsReady = ready;
    return member;
}

LobbyChatPacket Line(const std::string& sender, const std::string& message, bool isError) {
    LobbyChatPacket line;
    line.Sender = sender;
    line.Message = message;
    line.IsError = isError;
    return line;
}

// A lobby of kim (Team Blue, the player) and lee (Team Red).
LobbyDataPacket TwoTeams() {
    LobbyDataPacket data;
    data.LobbyId = 7;
    data.LobbyName = "Arena";
    data.LobbyType = "1 vs 1";
    data.CurrentUserUsername = "kim";
    data.GameMaster = "kim";
    data.MaxPlayers = 10;
    data.Teams.insert_or_assign("Team Blue", Team("Team Blue", 1, 4));
    data.Teams.insert_or_assign("Team Red", Team("Team Red", 1, 4));
    data.Players.insert_or_assign("kim", Member("kim", "Team Blue"));
    data.Players.insert_or_assign("lee", Member("lee", "Team Red", true));
    data.EnableReadySystem = data.EnableManualStart = data.EnableTeamSwitching = true;
    LobbyPropertyData speed;
    speed.Label = "Game Speed";
    speed.PropertyKey = "speed";
    speed.Options = {"1x", "2x", "3x"};
    data.Controls = {speed};
    data.LobbyProperties = StringDictionary{{"speed", "2x"}};
    return data;
}

class LobbySampleTest : public screenstest::ScreensMasterTest {
protected:
    void AddModules() override {
        lobbiesModule = &engine::GameObject::Create("Lobbies", &host->Owner()).AddComponent<LobbiesModule>();
        DemoLobbyFactories::AddTo(*lobbiesModule);
    }
    void SetUp() override {
        ScreensMasterTest::SetUp();
        RegisterSamplesComponents();
        dialog = &MakeDialogBox();
        auth.LogIn("kim", "secret1", [](const auto&, const auto&) {});
        Settle();
        ASSERT_TRUE(auth.IsLoggedIn());
        silent->Open();
    }
    void PumpAll() {
        for (int round = 0; round < 8; ++round) {
            if (second) second->Pump();
            Settle();
        }
    }
    std::string DialogText() const { return dialog->IsShown() ? dialog->Data()->Message : std::string(); }
    std::vector<std::string> Errors() const { return logs.Messages("Logs", LogLevel::Error); }
    std::vector<std::string> Warnings() const { return logs.Messages("Logs", LogLevel::Warn); }

    // The lobby window with its templates, chat pane and property controls.
    LobbyUi& MakeWindow() {
        auto& window = Widget("LobbyUi", *canvas);
        window.SetActive(false);
        for (const char* name : {"LobbyName", "LobbyType", "GameStatus", "PlayerCount"}) LabelIn(name, window);
        for (const char* name : {"PlayButton", "StartButton", "LeaveButton"}) ButtonIn(name, window);
        Widget("ReadyButtonTick", ButtonIn("ReadyButton", window).Owner());
        Widget("TeamsLayoutGroup", window).AddComponent<engine::LayoutGroup>();
        auto& templates = Widget("Templates", window);
        auto& team = Widget("TeamTemplate", templates);
        LabelIn("TeamName", Widget("Header", team));
        ButtonIn("JoinButton", team);
        Widget("UsersLayoutGroup", team).AddComponent<engine::LayoutGroup>();
        team.AddComponent<LobbyTeamUi>();
        auto& row = Widget("UserTemplate", templates);
        LabelIn("Username", row);
        auto& ready = Widget("ReadyBackground", row);
        ready.AddComponent<engine::Image>();
        LabelIn("ReadyText", ready);
        row.AddComponent<LobbyUserUi>();
        auto& chat = Widget("Chat", window);
        auto& list = Widget("MessagesList", chat);
        list.AddComponent<engine::LayoutGroup>();
        LabelIn("MessageTemplate", list);
        InputIn("InputField", chat);
        chat.AddComponent<LobbyChatUi>();
        auto& props = Widget("Props", window);
        auto& control = Widget("PropTemplate", Widget("PropertiesGroup", props));
        LabelIn("Label", control);
        Widget("Dropdown", control).AddComponent<engine::Dropdown>();
        control.AddComponent<LobbyPropController>();
        props.AddComponent<LobbyPropControllersUi>();
        return window.AddComponent<LobbyUi>();
    }
    // The window made the listener of a lobby copy on the recording connection.
    std::shared_ptr<JoinedLobby> Open(LobbyUi& window, LobbyDataPacket data) {
        auto lobby = std::make_shared<JoinedLobby>(std::move(data), silent, silentLobbies);
        lobby->SetListener(&window);
        return lobby;
    }
    std::vector<std::vector<std::uint8_t>> Recorded(std::int16_t opCode) const {
        return screenstest::FrameBodies(*silent, opCode);
    }
    static std::size_t RowsMade(const engine::GameObject& object) {
        std::size_t made = object.GetComponent<LobbyUserUi>() ? 1 : 0;
        for (std::size_t i = 0; i < object.ChildCount(); ++i) made += RowsMade(object.Child(i));
        return made;
    }
    static std::vector<std::string> NamesIn(const LobbyUi& window, const std::string& team) {
        std::vector<std::string> names;
        const engine::GameObject& group = *window.Teams.at(team)->UsersLayoutGroup;
        for (std::size_t i = 0; i < group.ChildCount(); ++i)
            if (group.Child(i).ActiveSelf())
                names.push_back(group.Child(i).GetComponent<LobbyUserUi>()->RawData.Username);
        return names;
    }
    // A second logged-in member with its own lobbies client.
    void SecondMember() {
        second = OpenSocket(*host);
        LogIn(second->Remote(), "lee");
        secondLobbies = std::make_unique<KelLobbiesClient>(second);
    }

    LobbiesModule* lobbiesModule = nullptr;
    DialogBoxUi* dialog = nullptr;
    KelLobbiesClient lobbies{socket};
    std::shared_ptr<FakeClientSocket> silent = std::make_shared<FakeClientSocket>();
    KelLobbiesClient silentLobbies{silent};
    std::shared_ptr<FakeClientSocket> second;
    std::unique_ptr<KelLobbiesClient> secondLobbies;
};

TEST_F(LobbySampleTest, ButtonsAndIndicatorsFollowTheStateTheSwitchesAndTheMaster) {
    LobbyUi& window = MakeWindow();
    using S = LobbyState;
    struct Case {
        S state;
        bool readySystem, manualStart, teamSwitching, master;
        bool ready, start, play, indicators, joinOwn, joinOther, editing;
    };
    const std::vector<Case> cases = {
        {S::Preparations, true, true, true, true, true, true, false, true, false, true, true},
        {S::Preparations, true, true, true, false, true, false, false, true, false, true, false},
        {S::Preparations, false, true, false, true, false, true, false, false, false, false, true},
        {S::Preparations, true, false, true, true, true, false, false, true, false, true, true},
        // Past the preparations the master change at set-up shows the indicators again.
        {S::StartingGameServer, true, true, true, true, false, false, false, true, false, true, false},
        {S::GameInProgress, true, true, true, true, false, false, true, true, false, true, false},
        {S::GameInProgress, false, true, true, true, false, false, true, false, false, true, false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        LobbyDataPacket data = TwoTeams();
        data.LobbyState = c.state;
        data.EnableReadySystem = c.readySystem;
        data.EnableManualStart = c.manualStart;
        data.EnableTeamSwitching = c.teamSwitching;
        data.GameMaster = c.master ? "kim" : "lee";
        auto lobby = Open(window, data);
        EXPECT_EQ(Shown(window.ReadyButton), c.ready);
        EXPECT_EQ(Shown(window.StartButton), c.start);
        EXPECT_EQ(Shown(window.PlayButton), c.play);
        for (const auto& [name, row] : window.Users) EXPECT_EQ(Shown(row->ReadyBackground), c.indicators) << name;
        EXPECT_EQ(Shown(window.Teams.at("Team Blue")->JoinButton), c.joinOwn);
        EXPECT_EQ(Shown(window.Teams.at("Team Red")->JoinButton), c.joinOther);
        ASSERT_EQ(window.PropControllers->Shown().size(), 1u);
        EXPECT_EQ(window.PropControllers->Shown()[0]->Dropdown->interactable, c.editing);
    }
    // A lobby opened in its game does not join it by itself.
    EXPECT_TRUE(Recorded(KelOpCodes::GetLobbyRoomAccess).empty());

    // One that reaches its game while open asks for the room's access at once.
    auto lobby = Open(window, TwoTeams());
    lobby->Data.LobbyState = LobbyState::StartingGameServer;
    window.OnLobbyStateChange(LobbyState::StartingGameServer);
    EXPECT_TRUE(Recorded(KelOpCodes::GetLobbyRoomAccess).empty());
    lobby->Data.LobbyState = LobbyState::GameInProgress;
    window.OnLobbyStateChange(LobbyState::GameInProgress);
    EXPECT_TRUE(Shown(window.PlayButton));
    EXPECT_EQ(Recorded(KelOpCodes::GetLobbyRoomAccess),
              (std::vector<std::vector<std::uint8_t>>{{0, 0, 0, 0}}));  // the empty dictionary
}

TEST_F(LobbySampleTest, RowsAndBlocksShowNamesReadyLooksAndTheCount) {
    LobbyUi& window = MakeWindow();
    LobbyDataPacket data = TwoTeams();
    data.Players.insert_or_assign("<b>x", Member("<b>x", "Team Red"));
    auto lobby = Open(window, data);
    EXPECT_TRUE(window.Owner().ActiveSelf());
    EXPECT_EQ(window.LobbyName->text, "Arena");
    EXPECT_EQ(window.LobbyType->text, "1 vs 1");
    EXPECT_EQ(window.PlayerCount->text, "3 Players (10 Max)");
    EXPECT_EQ(window.Teams.at("Team Blue")->TeamName->text, "Team Blue (min: 1, max:4)");
    EXPECT_EQ(NamesIn(window, "Team Blue"), std::vector<std::string>{"kim"});
    EXPECT_EQ(NamesIn(window, "Team Red"), (std::vector<std::string>{"lee", "<b>x"}));
    // The second block is a copy of the template: its rows are laid out too.
    ASSERT_NE(window.Teams.at("Team Red")->UsersLayoutGroup->GetComponent<engine::LayoutGroup>(), nullptr);
    struct Row {
        std::string name, text, readyText;
        engine::Color color;
    };
    const engine::Color ready{89 / 255.0f, 159 / 255.0f, 41 / 255.0f, 1}, notReady{0.4f, 0.4f, 0.4f, 1};
    const std::vector<Row> rows = {
        {"kim", "kim<color=green> (You)</color><color=orange> (Master)</color>", "NOT READY", notReady},
        {"lee", "lee", "READY", ready},
        {"<b>x", Chat::EscapeMarkup("<b>x"), "NOT READY", notReady},  // no markup from a name
    };
    for (const Row& row : rows) {
        const LobbyUserUi& shown = *window.Users.at(row.name);
        EXPECT_EQ(shown.Username->text, row.text);
        EXPECT_EQ(shown.ReadyText->text, row.readyText) << row.name;
        const engine::Color color = shown.ReadyBackground->color;
        for (auto [a, b] : {std::pair{color.r, row.color.r}, {color.g, row.color.g}, {color.b, row.color.b}})
            EXPECT_EQ(engine::Color::Byte(a), engine::Color::Byte(b)) << row.name;
    }
    EXPECT_EQ(window.Users.at("lee")->Username->text.find("(Master)"), std::string::npos);

    // A team without a name has no header; a master change renames the rows.
    LobbyDataPacket deathmatch = TwoTeams();
    deathmatch.Teams = {};
    deathmatch.Teams.insert_or_assign("", Team("", 1, 10));
    for (auto& [name, member] : deathmatch.Players) member->Team = "";
    lobby = Open(window, deathmatch);
    ASSERT_EQ(window.Teams.size(), 1u);
    EXPECT_FALSE(window.Teams.at("")->Header->ActiveSelf());
    EXPECT_EQ(NamesIn(window, ""), (std::vector<std::string>{"kim", "lee"}));
    lobby->Data.GameMaster = "lee";
    window.OnMasterChanged("lee");
    EXPECT_EQ(window.Users.at("kim")->Username->text, "kim<color=green> (You)</color>");
    EXPECT_EQ(window.Users.at("lee")->Username->text, "lee<color=orange> (Master)</color>");
    EXPECT_FALSE(Shown(window.StartButton));
    // Back to two teams: the blocks come back from the pool with their headers.
    Open(window, TwoTeams());
    EXPECT_TRUE(window.Teams.at("Team Blue")->Header->ActiveSelf());
}

TEST_F(LobbySampleTest, PushesMoveRowsAndUnknownNamesChangeNothing) {
    LobbyUi& window = MakeWindow();
    auto lobby = Open(window, TwoTeams());
    LobbyMemberData stranger = *Member("zed", "Team Red");
    window.OnMemberLeft(stranger);
    window.OnMemberReadyStatusChanged(stranger, true);
    window.OnMemberTeamChanged(stranger, *lobby->Teams.at("Team Red"));
    EXPECT_EQ(window.Users.size(), 2u);
    EXPECT_EQ(window.PlayerCount->text, "2 Players (10 Max)");

    // The player takes the other team: the row moves and the join buttons swap.
    LobbyMemberData& kim = *lobby->Members.at("kim");
    kim.Team = "Team Red";
    window.OnMemberTeamChanged(kim, *lobby->Teams.at("Team Red"));
    EXPECT_EQ(NamesIn(window, "Team Red"), (std::vector<std::string>{"lee", "kim"}));
    EXPECT_TRUE(Shown(window.Teams.at("Team Blue")->JoinButton));
    EXPECT_FALSE(Shown(window.Teams.at("Team Red")->JoinButton));
    // A team without a block: a warning, and the row stays.
    kim.Team = "Team Green";
    window.OnMemberTeamChanged(kim, *Team("Team Green", 1, 1));
    EXPECT_EQ(NamesIn(window, "Team Red"), (std::vector<std::string>{"lee", "kim"}));
    EXPECT_EQ(Warnings().back(), "No team block for the member's new team: Team Green");

    // The player's ready flag ticks the ready button; a click asks for the opposite.
    window.OnMemberReadyStatusChanged(kim, true);
    EXPECT_TRUE(window.ReadyButtonTick->ActiveSelf());
    window.ReadyButton->onClick.Invoke();
    EXPECT_EQ(Recorded(KelOpCodes::LobbySetReady), (std::vector<std::vector<std::uint8_t>>{{0, 0, 0, 0}}));

    // A member leaves and another joins in the freed row, as a plain member.
    LobbyMemberData lee = *lobby->Members.at("lee");
    window.OnMemberLeft(lee);
    EXPECT_EQ(window.PlayerCount->text, "1 Players (10 Max)");
    window.OnMemberJoined(*Member("ann", "Team Blue"));
    EXPECT_EQ(window.Users.at("ann")->Username->text, "ann");
    EXPECT_EQ(NamesIn(window, "Team Blue"), std::vector<std::string>{"ann"});
    EXPECT_EQ(window.PlayerCount->text, "2 Players (10 Max)");
    EXPECT_EQ(RowsMade(window.Owner()), 2u) << "the freed row was reused";

    window.OnLobbyLeft();
    EXPECT_FALSE(window.Owner().ActiveSelf());
}

TEST_F(LobbySampleTest, TheChatKeepsTwentyRowsAndMarksErrors) {
    LobbyUi& window = MakeWindow();
    Open(window, TwoTeams());
    LobbyChatUi& chat = *window.Chat;
    for (int i = 1; i <= 25; ++i) window.OnChatMessageReceived(Line("lee", "line " + std::to_string(i), false));
    ASSERT_EQ(chat.Rows().size(), 20u);
    EXPECT_EQ(chat.Rows().front()->text, "[lee]: line 6");
    const engine::GameObject& list = *chat.MessagesList;
    EXPECT_EQ(list.Child(list.ChildCount() - 1).GetComponent<engine::Label>()->text, "[lee]: line 25");

    struct Case {
        LobbyChatPacket line;
        std::string text;
    };
    const std::vector<Case> cases = {
        {Line("System", "Team is full", true), "<color=#FF0000FF>[System]: Team is full</color>"},
        {Line("<i>ann", "<b>hi", false), "[" + Chat::EscapeMarkup("<i>ann") + "]: " + Chat::EscapeMarkup("<b>hi")},
    };
    for (const Case& c : cases) {
        window.OnChatMessageReceived(c.line);
        EXPECT_EQ(chat.Rows().back()->text, c.text);
    }
    chat.WriteError("Not connected");
    EXPECT_EQ(chat.Rows().back()->text, "<color=#FF0000FF>[Error] Not connected</color>");
    EXPECT_EQ(chat.Rows().size(), 20u);
    // A new lobby clears the pane; the rows are kept for reuse.
    Open(window, TwoTeams());
    for (const engine::Label* row : chat.Rows()) EXPECT_FALSE(row->Owner().ActiveSelf());
}

// Enter sends and is not taken for a focus request for 0.2 s; the keypad's Enter focuses
// the input even without FocusOnEnterClick.
TEST_F(LobbySampleTest, EnterSendsAndFocusesTheInput) {
    LobbyUi& window = MakeWindow();
    Open(window, TwoTeams());
    LobbyChatUi& chat = *window.Chat;
    const auto frameWith = [](engine::Key key, double seconds = 0.05) {
        engine::Input::FeedKey(key, true);
        engine::Application::RunFrames(1, seconds);
        engine::Input::BeginFrame();
        engine::Input::FeedKey(key, false);
        engine::Application::RunFrames(1, seconds);
    };
    frameWith(engine::Key::Return);
    EXPECT_TRUE(chat.InputField->IsFocused());
    chat.InputField->SetText("hello all");
    frameWith(engine::Key::Return);
    EXPECT_EQ(Recorded(KelOpCodes::LobbySendChatMessage),
              (std::vector<std::vector<std::uint8_t>>{{'h', 'e', 'l', 'l', 'o', ' ', 'a', 'l', 'l'}}));
    EXPECT_EQ(chat.InputField->Text(), "");
    EXPECT_FALSE(chat.InputField->IsFocused());
    frameWith(engine::Key::Return);  // within 0.2 s of the send
    EXPECT_FALSE(chat.InputField->IsFocused());
    engine::Application::RunFrames(4, 0.05);
    chat.FocusOnEnterClick = false;
    frameWith(engine::Key::Return);
    EXPECT_FALSE(chat.InputField->IsFocused());
    frameWith(engine::Key::KeypadEnter);
    EXPECT_TRUE(chat.InputField->IsFocused());
    chat.InputField->SetText("");
    frameWith(engine::Key::KeypadEnter);  // an empty line sends nothing
    EXPECT_EQ(Recorded(KelOpCodes::LobbySendChatMessage).size(), 1u);
}

TEST_F(LobbySampleTest, PropertyControlsShowValuesAndRollBackARefusal) {
    LobbyUi& window = MakeWindow();
    auto lobby = Open(window, TwoTeams());
    LobbyPropController& speed = *window.PropControllers->Shown().at(0);
    EXPECT_EQ(speed.Label->text, "Game Speed");
    EXPECT_EQ(speed.Dropdown->text, "2x");
    struct Case {
        std::string key, value, shown, last;
    };
    const std::vector<Case> cases = {
        {"speed", "3x", "3x", "3x"},
        {"gravity", "Off", "3x", "3x"},  // no control shows it
        {"speed", "9x", "1x", "9x"},     // not an option: the first
    };
    for (const Case& c : cases) {
        window.OnLobbyPropertyChanged(c.key, c.value);
        EXPECT_EQ(speed.Dropdown->text, c.shown) << c.key << c.value;
        EXPECT_EQ(speed.LastValue, c.last) << c.key << c.value;
    }
    // A choice asks the master for the property; the recorded connection never answers.
    speed.UpdateValue("2x");
    speed.Dropdown->SetValue(0);
    const auto sent = Recorded(KelOpCodes::SetLobbyProperties);
    ASSERT_EQ(sent.size(), 1u);
    LobbyPropertiesSetPacket asked;
    EndianBinaryReader reader(sent[0]);
    asked.FromBinaryReader(reader);
    EXPECT_EQ(asked.LobbyId, 7);
    EXPECT_EQ(*asked.Properties, (StringDictionary{{"speed", "1x"}}));
    speed.Dropdown->SetValue(1);  // back to the confirmed value: nothing asked
    EXPECT_EQ(Recorded(KelOpCodes::SetLobbyProperties).size(), 1u);
}

// Create through the window to a joined lobby of the master; the second member joins it,
// switches teams, and a property change by a member who is not the game master is refused
// and rolled back.
TEST_F(LobbySampleTest, ALobbyIsCreatedJoinedAndItsRefusalsAreShown) {
    LobbyUi& window = MakeWindow();
    window.Owner().SetActive(false);
    auto& form = Widget("LobbyCreateUi", *canvas);
    form.SetActive(false);
    Widget("TypeDropdown", form).AddComponent<engine::Dropdown>();
    Widget("MapDropdown", form).AddComponent<engine::Dropdown>();
    InputIn("Name", form);
    ButtonIn("CreateButton", form);
    auto& create = form.AddComponent<LobbyCreateUi>();
    create.UseClient(lobbies);
    create.LobbyFactories = {{"1 vs 1", "One on one"}, {"Nowhere", "Lost"}};
    create.Maps = {{"SampleGameRoom", "Forest"}};
    form.SetActive(true);
    engine::Application::RunFrames(1, 0.05);
    EXPECT_EQ(create.TypeDropdown->options, (std::vector<std::string>{"One on one", "Lost"}));
    EXPECT_EQ(create.MapDropdown->options, std::vector<std::string>{"Forest"});

    create.Name->SetText("Arena");
    create.CreateButton->onClick.Invoke();
    PumpAll();
    const auto sent = SentBodies(KelOpCodes::CreateLobby);
    ASSERT_EQ(sent.size(), 1u);
    StringDictionary asked;
    SerializationExtensions::FromBytes(asked, sent[0]);
    std::vector<std::string> keys;
    for (const auto& [key, value] : asked) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"kel.lobbyName", "kel.sceneName", "kel.mapName", "kel.lobbyFactory"}));
    EXPECT_EQ(asked.at("kel.lobbyFactory"), "1 vs 1");
    ASSERT_EQ(SentBodies(KelOpCodes::JoinLobby).size(), 1u);
    EXPECT_FALSE(form.ActiveSelf());
    ASSERT_TRUE(window.Owner().ActiveSelf()) << DialogText();
    EXPECT_EQ(window.LobbyName->text, "Arena");
    EXPECT_EQ(window.Users.at("kim")->Username->text, "kim<color=green> (You)</color><color=orange> (Master)</color>");
    const std::int32_t lobbyId = window.Lobby()->Id();
    EXPECT_EQ(SentBodies(KelOpCodes::JoinLobby)[0], (std::vector<std::uint8_t>{0, 0, 0, std::uint8_t(lobbyId)}));

    // The second member joins and takes the free team's place from the other window.
    SecondMember();
    LobbyUi& other = MakeWindow();
    std::shared_ptr<JoinedLobby> joined;
    secondLobbies->JoinLobby(lobbyId, [&](const auto& lobby, const auto&) { joined = lobby; });
    PumpAll();
    ASSERT_NE(joined, nullptr);
    joined->SetListener(&other);
    EXPECT_EQ(window.PlayerCount->text, "2 Players (2 Max)");
    EXPECT_EQ(NamesIn(window, "Team Red"), std::vector<std::string>{"lee"});
    other.Teams.at("Team Blue")->JoinButton->onClick.Invoke();  // full: refused
    PumpAll();
    const auto teamAsk = screenstest::FrameBodies(*second, KelOpCodes::JoinLobbyTeam);
    ASSERT_EQ(teamAsk.size(), 1u);
    const std::vector<std::uint8_t> blue{0, 0, 0, std::uint8_t(lobbyId), 0, 9, 'T', 'e', 'a', 'm', ' ', 'B', 'l', 'u', 'e'};
    EXPECT_EQ(teamAsk[0], blue);
    EXPECT_EQ(DialogText(), "Failed to join a team: Team Blue");
    dialog->CloseDialog();
    EXPECT_EQ(other.Chat->Rows().back()->text, "<color=#FF0000FF>[System]: Team is full</color>");

    // lee is not the game master: the change is refused and the choice rolled back.
    LobbyPropController& speed = *other.PropControllers->Shown().at(0);
    EXPECT_FALSE(speed.Dropdown->interactable);
    speed.Dropdown->SetValue(2);
    PumpAll();
    EXPECT_EQ(DialogText(), "Failed to set the property: speed");
    EXPECT_EQ(speed.Dropdown->text, "2x");
    dialog->CloseDialog();
    // The master's change reaches both windows.
    LobbyPropController& mine = *window.PropControllers->Shown().at(0);
    EXPECT_TRUE(mine.Dropdown->interactable);
    mine.Dropdown->SetValue(2);
    PumpAll();
    EXPECT_EQ(mine.LastValue, "3x");
    EXPECT_EQ(speed.Dropdown->text, "3x");

    // A type whose factory the master does not have, and a map that is no longer offered.
    create.Owner().SetActive(true);
    create.TypeDropdown->SetValue(1);
    create.CreateButton->onClick.Invoke();
    PumpAll();
    EXPECT_EQ(Errors().back(), "Failed to create lobby: You are already in a lobby (Factory: Nowhere)");
    EXPECT_EQ(DialogText(), "Failed to create lobby: You are already in a lobby");
    dialog->CloseDialog();
    create.MapDropdown->options = {"Ocean"};
    create.MapDropdown->SetValue(0);
    create.CreateButton->onClick.Invoke();
    EXPECT_EQ(DialogText(), "Invalid map selection");
    EXPECT_EQ(SentBodies(KelOpCodes::CreateLobby).size(), 2u);
}

// A create window in a scene without a lobby window says so at creation, and again when a
// lobby it made has no window to show it in.
TEST_F(LobbySampleTest, ACreateWindowWithoutALobbyWindowSaysSo) {
    auto& form = Widget("LobbyCreateUi", *canvas);
    Widget("TypeDropdown", form).AddComponent<engine::Dropdown>();
    Widget("MapDropdown", form).AddComponent<engine::Dropdown>();
    InputIn("Name", form);
    ButtonIn("CreateButton", form);
    form.SetActive(false);
    auto& create = form.AddComponent<LobbyCreateUi>();
    create.UseClient(lobbies);
    create.LobbyFactories = {{"Deathmatch", "Everyone"}};
    create.Maps = {{"SampleGameRoom", "Forest"}};
    form.SetActive(true);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Lobby window was not set. "});
    engine::Application::RunFrames(1, 0.05);
    create.CreateButton->onClick.Invoke();
    PumpAll();
    EXPECT_EQ(Errors().back(), "Please set LobbyUi property in the inspector");
    EXPECT_FALSE(form.ActiveSelf());
    ASSERT_NE(lobbies.LastJoinedLobby, nullptr);
    EXPECT_EQ(lobbies.LastJoinedLobby->Data.LobbyType, "Deathmatch");
}

}  // namespace
}  // namespace zarvo
