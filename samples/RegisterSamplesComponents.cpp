/*
 * Ties the sample scenes' component classes to the names and keys that scene data uses for them.
 * RegisterSamplesComponents runs one function per sample group; each Register call gives a class
 * its text name and chains a Field call for each member a scene may set. Most members are bound by
 * member pointer, but where the scene's value has another shape than the member, a setter converts
 * it, as SetParts does for lists of records. Classes whose objects are copied from a template also
 * give WidgetCopy a function that fills the copy. The functions here keep no state of their own.
 */
#include "samples/RegisterSamplesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "engine/widgets/WidgetCopy.hpp"
#include "samples/chat/ChatUi.hpp"
#include "samples/coingame/RegisterCoinGame.hpp"
#include "samples/games/CreateGameProgressUi.hpp"
#include "samples/games/CreateGameUi.hpp"
#include "framework/rooms/GameClientPort.hpp"
#include "framework/rooms/GameServerPort.hpp"
#include "framework/rooms/VantricGameRoom.hpp"
#include "samples/games/GameRoomAdmission.hpp"
#include "samples/games/GamesListUi.hpp"
#include "samples/lobbies/LobbyChatUi.hpp"
#include "samples/lobbies/LobbyCreateUi.hpp"
#include "samples/lobbies/LobbyPropControllers.hpp"
#include "samples/lobbies/LobbyUi.hpp"
#include "samples/starters/BasicsClientConnector.hpp"
#include "samples/starters/BasicsKelStarterUi.hpp"
#include "samples/starters/BasicsSpawnerStarterUi.hpp"
#include "samples/starters/DemoMainScene.hpp"
#include "samples/starters/DemoSelectScene.hpp"
#include "samples/starters/DemoServerScenes.hpp"
#include "samples/starters/QuickGameServerScene.hpp"
#include "samples/worlddemo/WorldDemoLoadingScene.hpp"
#include "samples/worlddemo/WorldDemoMainScene.hpp"
#include "samples/worlddemo/WorldDemoModule.hpp"
#include "samples/worlddemo/WorldDemoZoneRoom.hpp"
#include "samples/worlddemo/ZonePortal.hpp"
#include "screens/account/AuthUiController.hpp"

namespace zarvo {
namespace {

using engine::ComponentRegistry;

// Binds ChatUi's settings and parts in one chain. Key and member are written separately, so a
// member can be renamed in C++ while its key stays, whereas a changed key cuts off scenes that use
// the old one. ChatUi::Awake looks up parts such as Messages by name when they are still null, so
// a scene may leave those keys out.
void RegisterChat() {
    ComponentRegistry::Register<ChatUi>("ChatUi")
        .Field("FocusOnEnterClick", &ChatUi::FocusOnEnterClick)
        .Field("MaxMessages", &ChatUi::MaxMessages)
        .Field("AutoJoinChannels", &ChatUi::AutoJoinChannels)
        .Field("ChannelJoinedMessage", &ChatUi::ChannelJoinedMessage)
        .Field("VisibilityPrefKey", &ChatUi::VisibilityPrefKey)
        .Field("AvailableSizes", &ChatUi::AvailableSizes)
        .Field("ChannelMasks", &ChatUi::ChannelMasks)
        .Field("MessagesBg", &ChatUi::MessagesBg)
        .Field("RowTemplate", &ChatUi::RowTemplate)
        .Field("Messages", &ChatUi::Messages)
        .Field("MessagesList", &ChatUi::MessagesList)
        .Field("InputRow", &ChatUi::InputRow)
        .Field("ChatControls", &ChatUi::ChatControls)
        .Field("InputField", &ChatUi::InputField)
        .Field("SendButton", &ChatUi::SendButton)
        .Field("SizeIncreaseButton", &ChatUi::SizeIncreaseButton)
        .Field("SizeDecreaseButton", &ChatUi::SizeDecreaseButton)
        .Field("ToggleBgButton", &ChatUi::ToggleBgButton)
        .Field("ToggleChatButton", &ChatUi::ToggleChatButton);
}

// Registers the starter screens. Each chain ends at its semicolon and binds members of the class
// named at its head, so a key such as Port or MasterServer can stand under more than one class.
void RegisterStarters() {
    ComponentRegistry::Register<BasicsClientConnector>("BasicsClientConnector")
        .Field("ConnectBtn", &BasicsClientConnector::ConnectBtn)
        .Field("Ip", &BasicsClientConnector::Ip)
        .Field("Port", &BasicsClientConnector::Port)
        .Field("StatusText", &BasicsClientConnector::StatusText);
    ComponentRegistry::Register<BasicsKelStarterUi>("BasicsKelStarterUi")
        .Field("Port", &BasicsKelStarterUi::Port)
        .Field("StartMasterButton", &BasicsKelStarterUi::StartMasterButton);
    ComponentRegistry::Register<BasicsSpawnerStarterUi>("BasicsSpawnerStarterUi")
        .Field("MachineIp", &BasicsSpawnerStarterUi::MachineIp)
        .Field("ExecutablePath", &BasicsSpawnerStarterUi::ExecutablePath)
        .Field("RegisterSpawnerBtn", &BasicsSpawnerStarterUi::RegisterSpawnerBtn)
        .Field("SpawnerBehaviour", &BasicsSpawnerStarterUi::SpawnerBehaviour);
    ComponentRegistry::Register<DemoMainScene>("DemoMainScene")
        .Field("EnableObjectsOnLogIn", &DemoMainScene::EnableObjectsOnLogIn);
    ComponentRegistry::Register<DemoMasterScene>("DemoMasterScene")
        .Field("StartMasterBtn", &DemoMasterScene::StartMasterBtn)
        .Field("MasterServer", &DemoMasterScene::MasterServer);
    ComponentRegistry::Register<DemoMasterSpawnerScene>("DemoMasterSpawnerScene")
        .Field("StartMasterBtn", &DemoMasterSpawnerScene::StartMasterBtn)
        .Field("StartSpawnerBtn", &DemoMasterSpawnerScene::StartSpawnerBtn)
        .Field("MasterServer", &DemoMasterSpawnerScene::MasterServer)
        .Field("Spawner", &DemoMasterSpawnerScene::Spawner);
    // The key here is StartSpawnerButton, while DemoMasterSpawnerScene uses StartSpawnerBtn; scene
    // data has to follow the spelling of its own class.
    ComponentRegistry::Register<DemoSpawnerScene>("DemoSpawnerScene")
        .Field("StartSpawnerButton", &DemoSpawnerScene::StartSpawnerButton)
        .Field("Spawner", &DemoSpawnerScene::Spawner);
    ComponentRegistry::Register<DemoSelectScene>("DemoSelectScene")
        .Field("ClientScene", &DemoSelectScene::ClientScene)
        .Field("GameScene", &DemoSelectScene::GameScene)
        .Field("MasterAndSpawnerScene", &DemoSelectScene::MasterAndSpawnerScene)
        .Field("SpawnerScene", &DemoSelectScene::SpawnerScene)
        .Field("ClientSceneButton", &DemoSelectScene::ClientSceneButton)
        .Field("GameSceneButton", &DemoSelectScene::GameSceneButton)
        .Field("MasterAndSpawnerSceneButton", &DemoSelectScene::MasterAndSpawnerSceneButton)
        .Field("SpawnerSceneButton", &DemoSelectScene::SpawnerSceneButton);
    // Has no fields for a scene to set, but is still registered so that the name leads to the
    // class.
    ComponentRegistry::Register<QuickGameServerScene>("QuickGameServerScene");
}

// A list of records set from one string list per record part: entry i of each list goes
// into record i (the scene writes "MapNames", "MapScenes" ... side by side).
template <auto List, auto Part, class Owner>
void SetParts(Owner& owner, const std::vector<std::string>& values) {
    // List and Part are member pointers fixed at compile time, so each instantiation is a plain
    // function taking an owner and a value, the form Field accepts as a setter.
    auto& list = owner.*List;
    // The list grows but is never cut, so the string lists may come in any order and differ in
    // length. From an empty Maps, three MapNames and two MapScenes give three records whichever is
    // set first, and the third keeps its default Scene. Shrinking would discard parts that a
    // longer list had already filled.
    if (list.size() < values.size()) list.resize(values.size());
    // Writes one part per record and leaves the other parts alone. Records beyond the end of
    // values stay as they are, so an empty list changes nothing.
    for (std::size_t i = 0; i < values.size(); ++i) list[i].*Part = values[i];
}

// Registers the room and game screens. GamesListUiItem is entered twice, in ComponentRegistry for
// what a scene sets and in WidgetCopy for how a row is copied. The two member lists are kept by
// hand and differ: BgImage and RowButton are copied but have no scene key.
void RegisterGames() {
    ComponentRegistry::Register<GameRoomAdmission>("GameRoomAdmission")
        .Field("EnableObjectsOnAdmission", &GameRoomAdmission::EnableObjectsOnAdmission)
        .Field("Room", &GameRoomAdmission::Room)
        .Field("ServerPort", &GameRoomAdmission::ServerPort)
        .Field("ClientPort", &GameRoomAdmission::ClientPort);
    ComponentRegistry::Register<GamesListUi>("GamesListUi")
        .Field("CreateRoomWindow", &GamesListUi::CreateRoomWindow)
        .Field("GameJoinButton", &GamesListUi::GameJoinButton)
        .Field("ItemTemplate", &GamesListUi::ItemTemplate)
        .Field("LayoutGroup", &GamesListUi::LayoutGroup)
        .Field("RefreshButton", &GamesListUi::RefreshButton)
        .Field("CreateGameButton", &GamesListUi::CreateGameButton)
        .Field("CloseButton", &GamesListUi::CloseButton);
    ComponentRegistry::Register<GamesListUiItem>("GamesListUiItem")
        .Field("UnknownMapName", &GamesListUiItem::UnknownMapName)
        .Field("LockImage", &GamesListUiItem::LockImage)
        .Field("Name", &GamesListUiItem::Name)
        .Field("Online", &GamesListUiItem::Online)
        .Field("MapName", &GamesListUiItem::MapName);
    // This function carries over just the members it names, so a new member that copied rows need
    // must be added here as well as to the chain above. Pointers to widgets inside the row go
    // through remap to reach the copy's own widgets; assigned directly, they would make a copy
    // write into the template's labels.
    engine::WidgetCopy::Register<GamesListUiItem>(
        [](const GamesListUiItem& from, GamesListUiItem& to, const engine::WidgetCopy::Remap& remap) {
            // Taken over without remap, so copies refer to the same list as their source.
            to.ListView = from.ListView;
            to.BgImage = remap(from.BgImage);
            // DefaultBgColor and HasDefaultBgColor have to travel together, or the flag would no
            // longer match the colour it speaks of.
            to.DefaultBgColor = from.DefaultBgColor;
            to.HasDefaultBgColor = from.HasDefaultBgColor;
            to.SelectedBgColor = from.SelectedBgColor;
            to.Name = remap(from.Name);
            to.Online = remap(from.Online);
            to.MapName = remap(from.MapName);
            to.LockImage = remap(from.LockImage);
            to.RowButton = remap(from.RowButton);
            to.UnknownMapName = from.UnknownMapName;
        });
    // The entries of Maps are records, so the scene supplies them as three string lists, each
    // filling one part through SetParts. Entry 0 of all three makes Maps[0], so the lists must
    // keep the same order: removing a map from just one shifts its later entries onto the wrong
    // records. Field has its value type written out here because a setter is passed instead of a
    // member pointer.
    ComponentRegistry::Register<CreateGameUi>("CreateGameUi")
        .Field("RoomName", &CreateGameUi::RoomName)
        .Field("MinNameLength", &CreateGameUi::MinNameLength)
        .Field("MaxNameLength", &CreateGameUi::MaxNameLength)
        .Field("MaxPlayers", &CreateGameUi::MaxPlayers)
        .Field("MaxPlayersLowerLimit", &CreateGameUi::MaxPlayersLowerLimit)
        .Field("MaxPlayersUpperLimit", &CreateGameUi::MaxPlayersUpperLimit)
        .Field("Map", &CreateGameUi::Map)
        .Field("MapImage", &CreateGameUi::MapImage)
        .Field<std::vector<std::string>>(
            "MapNames", &SetParts<&CreateGameUi::Maps, &CreateGameUi::MapSelection::Name, CreateGameUi>)
        .Field<std::vector<std::string>>(
            "MapScenes", &SetParts<&CreateGameUi::Maps, &CreateGameUi::MapSelection::Scene, CreateGameUi>)
        .Field<std::vector<std::string>>(
            "MapSprites", &SetParts<&CreateGameUi::Maps, &CreateGameUi::MapSelection::Sprite, CreateGameUi>)
        .Field("ProgressUi", &CreateGameUi::ProgressUi)
        .Field("RequireAuthentication", &CreateGameUi::RequireAuthentication)
        .Field("SetAsLastSiblingOnEnable", &CreateGameUi::SetAsLastSiblingOnEnable);
    ComponentRegistry::Register<CreateGameProgressUi>("CreateGameProgressUi")
        .Field("AbortButton", &CreateGameProgressUi::AbortButton)
        .Field("RotatingImage", &CreateGameProgressUi::RotatingImage)
        .Field("StatusText", &CreateGameProgressUi::StatusText)
        .Field("EnableAbortAfterSeconds", &CreateGameProgressUi::EnableAbortAfterSeconds)
        .Field("ForceCloseAfterAbortRequestTimeout", &CreateGameProgressUi::ForceCloseAfterAbortRequestTimeout)
        .Field("PleaseWaitText", &CreateGameProgressUi::PleaseWaitText)
        .Field("SetAsLastSiblingOnEnable", &CreateGameProgressUi::SetAsLastSiblingOnEnable);
}

// Registers the world demo. The using directive sits inside the function so that the names of
// worlddemo don't spill into the others; the registered text names carry no namespace.
void RegisterWorldDemo() {
    using namespace worlddemo;
    ComponentRegistry::Register<WorldDemoModule>("WorldDemoModule")
        .Field("ZonesToSpawn", &WorldDemoModule::ZonesToSpawn);
    ComponentRegistry::Register<WorldDemoZoneRoom>("WorldDemoZoneRoom")
        .Field("ZoneId", &WorldDemoZoneRoom::ZoneId)
        .Field("RegisterRoomTimeout", &WorldDemoZoneRoom::RegisterRoomTimeout)
        .Field("Name", &WorldDemoZoneRoom::Name)
        .Field("MaxPlayers", &WorldDemoZoneRoom::MaxPlayers)
        .Field("QuitAppIfDisconnected", &WorldDemoZoneRoom::QuitAppIfDisconnected);
    // The scene gives LoadingScene as a plain string, so a setter builds the SceneField from it;
    // the other two members are bound directly. FailureScene below is handled the same way.
    ComponentRegistry::Register<WorldDemoMainScene>("WorldDemoMainScene")
        .Field<std::string>("LoadingScene",
                            [](WorldDemoMainScene& scene, const std::string& name) { scene.LoadingScene = SceneField(name); })
        .Field("AuthUi", &WorldDemoMainScene::AuthUi)
        .Field("EnterWorldButton", &WorldDemoMainScene::EnterWorldButton);
    ComponentRegistry::Register<ZonePortal>("ZonePortal")
        .Field("Title", &ZonePortal::Title)
        .Field("ZoneId", &ZonePortal::ZoneId)
        .Field("NewPosition", &ZonePortal::NewPosition)
        .Field("PortalNameTemplate", &ZonePortal::PortalNameTemplate);
    ComponentRegistry::Register<WorldDemoLoadingScene>("WorldDemoLoadingScene")
        .Field<std::string>("FailureScene", [](WorldDemoLoadingScene& scene, const std::string& name) {
            scene.FailureScene = SceneField(name);
        });
}

// Registers the lobby screens, then copy functions for LobbyUserUi, LobbyTeamUi and
// LobbyPropController. The other lobby classes have a registry entry alone.
void RegisterLobbies() {
    ComponentRegistry::Register<LobbyUi>("LobbyUi")
        .Field("UserTemplate", &LobbyUi::UserTemplate)
        .Field("TeamTemplate", &LobbyUi::TeamTemplate)
        .Field("TeamsLayoutGroup", &LobbyUi::TeamsLayoutGroup)
        .Field("Chat", &LobbyUi::Chat)
        .Field("PropControllers", &LobbyUi::PropControllers)
        .Field("LobbyName", &LobbyUi::LobbyName)
        .Field("LobbyType", &LobbyUi::LobbyType)
        .Field("GameStatus", &LobbyUi::GameStatus)
        .Field("PlayerCount", &LobbyUi::PlayerCount)
        .Field("PlayButton", &LobbyUi::PlayButton)
        .Field("ReadyButton", &LobbyUi::ReadyButton)
        .Field("ReadyButtonTick", &LobbyUi::ReadyButtonTick)
        .Field("StartButton", &LobbyUi::StartButton)
        .Field("LeaveButton", &LobbyUi::LeaveButton)
        .Field("MasterText", &LobbyUi::MasterText)
        .Field("CurrentPlayerText", &LobbyUi::CurrentPlayerText)
        .Field("AutoJoinGameWhenReady", &LobbyUi::AutoJoinGameWhenReady);
    ComponentRegistry::Register<LobbyUserUi>("LobbyUserUi")
        .Field("Username", &LobbyUserUi::Username)
        .Field("ReadyBackground", &LobbyUserUi::ReadyBackground)
        .Field("ReadyText", &LobbyUserUi::ReadyText)
        .Field("ReadyNotification", &LobbyUserUi::ReadyNotification)
        .Field("NotReadyNotification", &LobbyUserUi::NotReadyNotification);
    ComponentRegistry::Register<LobbyTeamUi>("LobbyTeamUi")
        .Field("TeamName", &LobbyTeamUi::TeamName)
        .Field("UsersLayoutGroup", &LobbyTeamUi::UsersLayoutGroup)
        .Field("Header", &LobbyTeamUi::Header)
        .Field("DisableHeaderIfNameIsEmpty", &LobbyTeamUi::DisableHeaderIfNameIsEmpty)
        .Field("JoinButton", &LobbyTeamUi::JoinButton)
        .Field("ShowMinMax", &LobbyTeamUi::ShowMinMax);
    ComponentRegistry::Register<LobbyChatUi>("LobbyChatUi")
        .Field("FocusOnEnterClick", &LobbyChatUi::FocusOnEnterClick)
        .Field("MaxMessages", &LobbyChatUi::MaxMessages)
        .Field("MessageTemplate", &LobbyChatUi::MessageTemplate)
        .Field("MessagesList", &LobbyChatUi::MessagesList)
        .Field("InputField", &LobbyChatUi::InputField);
    // Four string lists build two record lists: FactoryKeys and FactoryTitles fill Key and Value
    // of LobbyFactories, MapScenes and MapTitles fill SceneName and MapTitle of Maps. Keys a, b
    // with titles A, B give the pairs (a, A) and (b, B). CreateGameUi has a MapScenes key too, but
    // there it fills another record type.
    ComponentRegistry::Register<LobbyCreateUi>("LobbyCreateUi")
        .Field("TypeDropdown", &LobbyCreateUi::TypeDropdown)
        .Field("MapDropdown", &LobbyCreateUi::MapDropdown)
        .Field("Name", &LobbyCreateUi::Name)
        .Field("LobbyUi", &LobbyCreateUi::LobbyUi)
        .Field<std::vector<std::string>>(
            "FactoryKeys", &SetParts<&LobbyCreateUi::LobbyFactories, &LobbyCreateUi::CustomPair::Key, LobbyCreateUi>)
        .Field<std::vector<std::string>>(
            "FactoryTitles", &SetParts<&LobbyCreateUi::LobbyFactories, &LobbyCreateUi::CustomPair::Value, LobbyCreateUi>)
        .Field<std::vector<std::string>>(
            "MapScenes", &SetParts<&LobbyCreateUi::Maps, &LobbyCreateUi::MapEntry::SceneName, LobbyCreateUi>)
        .Field<std::vector<std::string>>(
            "MapTitles", &SetParts<&LobbyCreateUi::Maps, &LobbyCreateUi::MapEntry::MapTitle, LobbyCreateUi>);
    ComponentRegistry::Register<LobbyPropController>("LobbyPropController")
        .Field("Label", &LobbyPropController::Label)
        .Field("Dropdown", &LobbyPropController::Dropdown);
    ComponentRegistry::Register<LobbyPropControllersUi>("LobbyPropControllersUi")
        .Field("PropTemplate", &LobbyPropControllersUi::PropTemplate)
        .Field("PropertiesGroup", &LobbyPropControllersUi::PropertiesGroup);
    // Copies of the row, block and control templates point at their own parts.
    engine::WidgetCopy::Register<LobbyUserUi>(
        [](const LobbyUserUi& from, LobbyUserUi& to, const engine::WidgetCopy::Remap& remap) {
            to.Username = remap(from.Username);
            to.ReadyBackground = remap(from.ReadyBackground);
            to.ReadyText = remap(from.ReadyText);
            // The notifications and colours are taken over unchanged. ReadyColor and NotReadyColor
            // have no scene key above, so a copy gets them from its source.
            to.ReadyNotification = from.ReadyNotification;
            to.ReadyColor = from.ReadyColor;
            to.NotReadyNotification = from.NotReadyNotification;
            to.NotReadyColor = from.NotReadyColor;
        });
    engine::WidgetCopy::Register<LobbyTeamUi>(
        [](const LobbyTeamUi& from, LobbyTeamUi& to, const engine::WidgetCopy::Remap& remap) {
            to.TeamName = remap(from.TeamName);
            to.UsersLayoutGroup = remap(from.UsersLayoutGroup);
            to.Header = remap(from.Header);
            to.DisableHeaderIfNameIsEmpty = from.DisableHeaderIfNameIsEmpty;
            to.JoinButton = remap(from.JoinButton);
            to.ShowMinMax = from.ShowMinMax;
            // Lobby has no scene key and isn't remapped: a copied block refers to the same Lobby
            // as its source. It has to be set on the source before copying, or on the copy
            // afterwards. LobbyPropController follows the same rule.
            to.Lobby = from.Lobby;
        });
    engine::WidgetCopy::Register<LobbyPropController>(
        [](const LobbyPropController& from, LobbyPropController& to, const engine::WidgetCopy::Remap& remap) {
            to.Label = remap(from.Label);
            to.Dropdown = remap(from.Dropdown);
            to.Lobby = from.Lobby;
        });
}

}  // namespace

// The functions above sit in an unnamed namespace, so this is the way to reach them from outside.
// None of them reads what another has registered, so a new group may go anywhere in the list, but
// without a call here its names stay unregistered.
void RegisterSamplesComponents() {
    RegisterChat();
    RegisterStarters();
    RegisterGames();
    RegisterWorldDemo();
    RegisterCoinGameComponents();
    RegisterLobbies();
}

}  // namespace zarvo
