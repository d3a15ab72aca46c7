#include "samples/RegisterSamplesComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/LayoutGroup.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "samples/chat/ChatUi.hpp"
#include "samples/starters/BasicsClientConnector.hpp"
#include "samples/starters/BasicsKelStarterUi.hpp"
#include "samples/starters/BasicsSpawnerStarterUi.hpp"
#include "samples/starters/DemoMainScene.hpp"
#include "samples/starters/DemoSelectScene.hpp"
#include "samples/starters/DemoServerScenes.hpp"
#include "samples/starters/QuickGameServerScene.hpp"

namespace zarvo {
namespace {

using engine::ComponentRegistry;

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
    ComponentRegistry::Register<QuickGameServerScene>("QuickGameServerScene");
}

}  // namespace

void RegisterSamplesComponents() {
    RegisterChat();
    RegisterStarters();
}

}  // namespace zarvo
