// The starter panels and demo scene scripts against the master host of the process and its
// connection: the selector's rules, the connector's status and button, the master and
// spawner buttons shown only while there is something to start, the refusals (a port that
// is no port, no master connection, no scene to load).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/rooms/SpawnerBehaviour.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "samples/starters/BasicsClientConnector.hpp"
#include "samples/starters/BasicsKelStarterUi.hpp"
#include "samples/starters/BasicsSpawnerStarterUi.hpp"
#include "samples/starters/DemoSelectScene.hpp"
#include "samples/starters/DemoServerScenes.hpp"
#include "samples/starters/QuickGameServerScene.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/MasterTestSupport.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo {
namespace {

using engine::SceneManager;

// Every test starts with a fake connection that is already open, a temporary content root holding
// six scenes and a dialog box on the canvas. Much of this is state of the process (the content
// root, ScreenServices, the event system), so whatever SetUp or a test changes there has to be
// undone before the next test runs.
class StarterScenesTest : public mastertest::HostTest, public screenstest::WidgetBuilder {
protected:
    void SetUp() override {
        HostTest::SetUp();
        MakeCanvas();
        RegisterSamplesComponents();
        savedRoot = engine::Resources::ContentRoot();
        // The scenes hold no objects, so loading one has a single effect a test can look at: the
        // name of the active scene. A new scene name used in a test has to be added here too.
        for (const char* name : {"Select", "Client", "Game", "Both", "Spawner", "Arena"})
            content.Write(std::string("scenes/") + name + ".json", R"({"objects": []})");
        engine::Resources::SetContentRoot(content.Path().string());
        socket->Open();
        ScreenServices::Use(nullptr, socket);
        dialog = &MakeDialogBox();
    }
    // The old content root goes back while the temporary folder still exists, because `content` is
    // a member and is destroyed only after TearDown has run.
    void TearDown() override {
        engine::Resources::SetContentRoot(savedRoot);
        MasterServerBehaviour::ResetForTests();
        engine::EventSystem::Reset();
        HostTest::TearDown();
        ScreenServices::Reset();
    }
    // A component made with its parts in place before it wakes.
    template <class T, class F>
    T& Make(const std::string& name, F&& parts) {
        auto& object = Widget(name, *canvas);
        // The object is switched off before AddComponent, which puts off waking until
        // SetActive(true). By then `parts` has added the child widgets and set fields such as
        // Connection, so the component can find them as it wakes.
        object.SetActive(false);
        auto& component = object.AddComponent<T>();
        parts(component, object);
        object.SetActive(true);
        return component;
    }
    // The text is empty while the box is hidden, so comparing it with a message also checks that
    // the dialog is open.
    std::string DialogText() const { return dialog->IsShown() ? dialog->Data()->Message : std::string(); }

    enginetest::TempFolder content;
    std::string savedRoot;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    // Not owned; SetUp points it at the box made for the current test.
    DialogBoxUi* dialog = nullptr;
};

// The rows give several arguments at once to fix their precedence: a named scene beats
// -kelStartMaster, and both start switches beat a spawn code, which alone leads to Game. With no
// arguments the selector stays in Select, although ClientScene is set.
TEST_F(StarterScenesTest, TheSelectorTakesTheFirstRuleThatApplies) {
    struct Case {
        std::vector<std::string> args;
        const char* loaded;
    };
    const std::vector<Case> cases = {
        {{"-kelStartMaster", "-kelSpawnCode", "c0de"}, "Both"},
        {{"-kelLoadScene", "Arena", "-kelStartMaster"}, "Arena"},
        {{"-kelStartSpawner", "-kelSpawnCode", "c0de"}, "Spawner"},
        {{"-kelSpawnCode", "c0de"}, "Game"},
        {{"-kelLoadScene", "Select"}, "Select"},  // its own scene: it stays
        {{}, "Select"},
    };
    for (const Case& c : cases) {
        // Each row starts again from Select. Otherwise the fifth row, which expects the selector
        // to stay there, would begin in Game, where the fourth row ended.
        ASSERT_TRUE(SceneManager::LoadScene("Select"));
        engine::Application::RunFrame();
        // The program name comes first, in the place argv[0] has on a real command line.
        std::vector<std::string> items{"zarvo"};
        items.insert(items.end(), c.args.begin(), c.args.end());
        const KelArgs args(items);
        // The services are given the address of a local, so UseArgs(nullptr) has to come before
        // the end of this pass, when `args` is destroyed.
        ScreenServices::UseArgs(&args);
        auto& selector = engine::GameObject::Create("Selector").AddComponent<DemoSelectScene>();
        // The scene names are set after the component was added to an active object, so the choice
        // has to be made in the frames run below and not on waking.
        selector.ClientScene = "Client";
        selector.GameScene = "Game";
        selector.MasterAndSpawnerScene = "Both";
        selector.SpawnerScene = "Spawner";
        engine::Application::RunFrames(2, 0.1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.loaded) << c.args.size();
        ScreenServices::UseArgs(nullptr);
    }
}

TEST_F(StarterScenesTest, TheConnectorShowsTheStatusAndConnectsToTheTypedAddress) {
    auto& connector = Make<BasicsClientConnector>("Connector", [&](auto& c, auto& object) {
        ButtonIn("ConnectBtn", object);
        InputIn("Ip", object);
        InputIn("Port", object);
        LabelIn("StatusText", object);
        c.Connection = socket;
    });
    engine::Application::RunFrame();
    struct Case {
        std::function<void()> change;
        const char* status;
        bool button;
    };
    // The rows depend on their order, each changing the connection the previous one left. The
    // first changes nothing because SetUp opened the socket, and Connect stays at "Connecting"
    // until the last row opens it.
    const std::vector<Case> cases = {
        {[] {}, "Connected", false},
        {[&] { socket->Disconnect(); }, "Disconnected", true},
        {[&] { socket->Connect("10.0.0.2", 5001); }, "Connecting", false},
        {[&] { socket->Open(); }, "Connected", false},
    };
    for (const Case& c : cases) {
        c.change();
        engine::Application::RunFrame();
        EXPECT_EQ(connector.StatusText->text, c.status);
        EXPECT_EQ(Shown(connector.ConnectBtn), c.button) << c.status;
    }
    socket->Disconnect();
    connector.Ip->SetText("127.0.0.9");
    // Each text fails in its own way: no digits, above 65535, below zero, digits followed by more
    // text (a lenient parser would read "12 3" as 12), and nothing at all.
    for (const char* port : {"abc", "70000", "-1", "12 3", ""}) {
        connector.Port->SetText(port);
        connector.ConnectBtn->onClick.Invoke();
        EXPECT_EQ(DialogText(), "Invalid port") << port;
        // Closing the box makes the next port raise its own dialog; one left open would satisfy
        // the check by itself.
        dialog->CloseDialog();
    }
    EXPECT_EQ(socket->connects, 1);  // only the case above
    connector.Port->SetText("5123");
    connector.ConnectBtn->onClick.Invoke();
    EXPECT_EQ(socket->connects, 2);
    EXPECT_EQ(socket->ConnectionIp(), "127.0.0.9");
    EXPECT_EQ(socket->ConnectionPort(), 5123);
}

// The panels show the master address the process was started with, not the scene's.
TEST_F(StarterScenesTest, ThePanelsShowTheMasterAddressGivenOnTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        const char* ip;
        const char* port;
    };
    const std::vector<Case> cases = {
        {{"-kelMasterPort", "6123"}, "127.0.0.1", "6123"},
        {{"-kelMasterIp", "10.1.2.3", "-kelMasterPort", "5999"}, "10.1.2.3", "5999"},
        {{}, "127.0.0.1", "5000"},
        {{"-kelMasterPort", "x"}, "127.0.0.1", "5000"},  // no port: the default, as the master takes
    };
    for (const Case& c : cases) {
        std::vector<std::string> items{"zarvo"};
        items.insert(items.end(), c.args.begin(), c.args.end());
        const KelArgs args(items);
        ScreenServices::UseArgs(&args);
        // The arguments are in place before the panels are made, and no frame runs before the
        // checks, so the address must be filled in as the panels wake. The texts set here stand
        // for the scene's values: the first row replaces only the port, the second both, and the
        // third keeps both.
        auto& connector = Make<BasicsClientConnector>("Connector", [&](auto& panel, auto& object) {
            InputIn("Ip", object).SetText("127.0.0.1");
            InputIn("Port", object).SetText("5000");
            panel.Connection = socket;
        });
        auto& starter = Make<BasicsKelStarterUi>("Starter", [&](auto&, auto& object) {
            InputIn("Port", object).SetText("5000");
        });
        EXPECT_EQ(connector.Ip->Text(), c.ip) << c.args.size();
        EXPECT_EQ(connector.Port->Text(), c.port) << c.args.size();
        EXPECT_EQ(starter.Port->Text(), c.port) << c.args.size();
        // The socket is open from SetUp or still connecting from the previous row, so it is
        // dropped before each new attempt.
        socket->Disconnect();
        // This panel was made without a button, so the click handler is called directly.
        connector.OnConnectClick();
        EXPECT_EQ(socket->ConnectionPort(), std::stoi(c.port)) << "and connects there";
        // The panels go, and a frame runs, while `args` is still alive and in use; the next row
        // then builds its own pair.
        engine::Destroy(connector.Owner());
        engine::Destroy(starter.Owner());
        engine::Application::RunFrame();
        ScreenServices::UseArgs(nullptr);
    }
}

TEST_F(StarterScenesTest, MasterAndSpawnerButtonsShowWhileThereIsSomethingToStart) {
    auto& master = MakeHost<MasterServerBehaviour>();
    auto& spawner = engine::GameObject::Create("Spawner").AddComponent<SpawnerBehaviour>();
    auto& scene = Make<DemoMasterSpawnerScene>("Scene", [&](auto&, auto& object) {
        ButtonIn("StartMasterBtn", object);
        ButtonIn("StartSpawnerBtn", object);
    });
    engine::Application::RunFrame();
    EXPECT_TRUE(Shown(scene.StartMasterBtn));
    // A spawner exists already, but that is not enough: its button appears only after the master
    // has started.
    EXPECT_FALSE(Shown(scene.StartSpawnerBtn));
    scene.StartMasterBtn->onClick.Invoke();
    engine::Application::RunFrame();
    EXPECT_TRUE(master.IsRunning());
    EXPECT_FALSE(Shown(scene.StartMasterBtn));
    EXPECT_TRUE(Shown(scene.StartSpawnerBtn));
    scene.StartSpawnerBtn->onClick.Invoke();
    engine::Application::RunFrame();
    EXPECT_TRUE(spawner.IsSpawnerStarted());
    EXPECT_FALSE(Shown(scene.StartSpawnerBtn));
}

TEST_F(StarterScenesTest, TheMasterStarterTakesOnlyAPort) {
    auto& master = MakeHost<MasterServerBehaviour>();
    auto& starter = Make<BasicsKelStarterUi>("Starter", [&](auto&, auto& object) {
        InputIn("Port", object);
        ButtonIn("StartMasterButton", object);
    });
    engine::Application::RunFrame();
    // The text starts with digits, so a parser that stops at the first bad character would take it
    // as port 50.
    starter.Port->SetText("50x0");
    starter.StartMasterButton->onClick.Invoke();
    EXPECT_FALSE(master.IsRunning());
    EXPECT_EQ(DialogText(), "Invalid port");
    // Comparing the whole list also checks that the refusal is logged once and that nothing else
    // is logged as an error.
    EXPECT_EQ(Lines("Logs", LogLevel::Error), std::vector<std::string>{"Invalid port"});
    starter.Port->SetText("5077");
    starter.StartMasterButton->onClick.Invoke();
    engine::Application::RunFrame();
    EXPECT_TRUE(master.IsRunning());
    EXPECT_EQ(SocketOf(master).listens.back(), 5077);
    EXPECT_FALSE(Shown(starter.StartMasterButton));
}

TEST_F(StarterScenesTest, ASpawnerNeedsTheMasterConnection) {
    auto& spawner = engine::GameObject::Create("Spawner").AddComponent<SpawnerBehaviour>();
    auto& starter = Make<BasicsSpawnerStarterUi>("Starter", [&](auto& s, auto& object) {
        InputIn("MachineIp", object);
        InputIn("ExecutablePath", object);
        ButtonIn("RegisterSpawnerBtn", object);
        s.Connection = socket;
    });
    engine::Application::RunFrame();
    // Only Connection was assigned above, so the panel has found the spawner by itself.
    EXPECT_EQ(starter.SpawnerBehaviour, &spawner);
    // SetUp left the socket open, and the refusal needs it closed.
    socket->Disconnect();
    starter.RegisterSpawnerBtn->onClick.Invoke();
    EXPECT_FALSE(spawner.IsSpawnerStarted());
    EXPECT_EQ(DialogText(), "You must first connect to master");
    EXPECT_EQ(Lines("Logs", LogLevel::Error), std::vector<std::string>{"You must first connect to master"});
    dialog->CloseDialog();

    // The same button now works: with the connection open, the click copies both typed texts into
    // the spawner's defaults and starts it.
    socket->Open();
    starter.MachineIp->SetText("10.0.0.7");
    starter.ExecutablePath->SetText("/opt/zarvo/zarvo");
    starter.RegisterSpawnerBtn->onClick.Invoke();
    engine::Application::RunFrame();
    EXPECT_TRUE(spawner.IsSpawnerStarted());
    EXPECT_EQ(spawner.DefaultMachineIp, "10.0.0.7");
    EXPECT_EQ(spawner.DefaultExePath, "/opt/zarvo/zarvo");
    EXPECT_FALSE(Shown(starter.RegisterSpawnerBtn));
}

TEST_F(StarterScenesTest, TheGameServerBootstrapLoadsItsSceneOnceConnected) {
    // The pass without a scene has to come first, because the error count at the end of the loop
    // relies on it.
    for (const bool named : {false, true}) {
        ASSERT_TRUE(SceneManager::LoadScene("Select"));
        engine::Application::RunFrame();
        const KelArgs args(named ? std::vector<std::string>{"zarvo", "-kelLoadScene", "Arena"}
                                 : std::vector<std::string>{"zarvo"});
        ScreenServices::UseArgs(&args);
        // The socket is open from SetUp or from the first pass; closing it lets the test see that
        // the bootstrap waits.
        socket->Disconnect();
        auto& bootstrap = engine::GameObject::Create("Bootstrap").AddComponent<QuickGameServerScene>();
        bootstrap.Connection = socket;
        engine::Application::RunFrames(2, 0.1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "Select");  // not before the connection
        socket->Open();
        engine::Application::RunFrames(2, 0.1);
        EXPECT_EQ(SceneManager::ActiveSceneName(), named ? "Arena" : "Select");
        const auto errors = Lines("Logs", LogLevel::Error);
        // The log is kept across both passes. The first, with no scene named, writes the line
        // once; the second must add none, so the count is 1 each time.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), "A scene to load was not provided"), 1);
        ScreenServices::UseArgs(nullptr);
    }
}

}  // namespace
}  // namespace zarvo
