// The world demo's client scene scripts against a master played by the far end of an
// in-memory connection: the enter button and the account windows of the main scene, and
// the loading scene's zone access with its failures (with and without a failure scene).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/widgets/Button.hpp"
#include "framework/client/RoomConnector.hpp"
#include "framework/hub/KelArgs.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "samples/RegisterSamplesComponents.hpp"
#include "samples/worlddemo/WorldDemoLoadingScene.hpp"
#include "samples/worlddemo/WorldDemoMainScene.hpp"
#include "samples/worlddemo/WorldDemoOpCodes.hpp"
#include "screens/account/AuthUiController.hpp"
#include "tests/engine/EngineTestSupport.hpp"
#include "tests/framework/MasterTestSupport.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo::worlddemo {
namespace {

using engine::SceneManager;

// The scene's room connector: keeps the accesses handed to it where the test reads them.
class KeptConnector final : public RoomConnector {
public:
    // Records the access and loads nothing, which is why the active scene stays "Start" even
    // though the access names "Zone".
    void ConnectToGame(const RoomAccessPacket& access) override { accesses->push_back(access); }
    // Points into the fixture, so recorded accesses outlive a scene change that removes the
    // connector. It must be set before ConnectToGame runs, because it is dereferenced unchecked.
    std::vector<RoomAccessPacket>* accesses = nullptr;
};

class WorldDemoScenesTest : public mastertest::HostTest, public screenstest::WidgetBuilder {
protected:
    void SetUp() override {
        HostTest::SetUp();
        MakeCanvas();
        RegisterSamplesComponents();
        savedRoot = engine::Resources::ContentRoot();
        // The scenes are empty files in a temporary folder. Loading one changes the active scene's
        // name and brings in no objects, so whatever a test needs it builds itself.
        for (const char* name : {"Start", "Loading", "Failure", "Zone"})
            content.Write(std::string("scenes/") + name + ".json", R"({"objects": []})");
        engine::Resources::SetContentRoot(content.Path().string());
        ASSERT_TRUE(SceneManager::LoadScene("Start"));
        engine::Application::RunFrame();
        // Made again after the frame that follows the load, so that the widgets of a test are
        // built in "Start".
        MakeCanvas();
        socket->Open();
        socket->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            // The op code is noted before the answer is chosen, so refused requests are counted
            // too. The same answer serves both entering the world and fetching an access.
            asked.push_back(message->OpCode());
            if (refusal) return message->Respond(*refusal, ResponseStatus::Failed);
            RoomAccessPacket access;
            access.Token = "t-1";
            access.SceneName = "Zone";
            message->Respond(access, ResponseStatus::Success);
        });
        ScreenServices::Use(nullptr, socket);
    }
    // The content root, the master's state and the screen services are global, so they are put
    // back here to keep one test from leaking into the next.
    void TearDown() override {
        engine::Resources::SetContentRoot(savedRoot);
        MasterServerBehaviour::ResetForTests();
        HostTest::TearDown();
        ScreenServices::Reset();
    }
    WorldDemoMainScene& MainScene() {
        auto& object = Widget("SceneScript", *canvas);
        // The object stays inactive while it is put together, so the script does not wake before
        // its button and its LoadingScene are in place.
        object.SetActive(false);
        auto& script = object.AddComponent<WorldDemoMainScene>();
        ButtonIn("EnterWorldButton", object);
        script.LoadingScene = SceneField("Loading");
        object.SetActive(true);
        return script;
    }
    WorldDemoLoadingScene& LoadingScene(const std::string& failure) {
        // Emptied per call, because the failure test builds several loading scenes in a row and
        // expects no access from any of them.
        accesses.clear();
        engine::GameObject::Create("Connector").AddComponent<KeptConnector>().accesses = &accesses;
        auto& script = engine::GameObject::Create("Loading").AddComponent<WorldDemoLoadingScene>();
        // An empty name means that no failure scene is set.
        script.FailureScene = SceneField(failure);
        return script;
    }
    // A request sent during a frame is answered by the pump after it, and a scene change that
    // results needs a further frame; three rounds leave room for that.
    void Frames(int count = 3) {
        for (int i = 0; i < count; ++i) {
            engine::Application::RunFrame();
            socket->Pump();
        }
    }

    enginetest::TempFolder content;
    std::string savedRoot;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    // Empty optional and empty text differ: std::nullopt grants the request, while "" refuses it
    // without a reason and is reported as "Unknown error".
    std::optional<std::string> refusal;
    std::vector<std::int16_t> asked;
    std::vector<RoomAccessPacket> accesses;
};

TEST_F(WorldDemoScenesTest, TheEnterButtonLoadsTheLoadingSceneOnlyWhenGranted) {
    // The granted case has to come last, since it leaves "Start", the scene in which the refused
    // cases must remain.
    const struct {
        std::optional<std::string> refusal;
        const char* scene;
        std::vector<std::string> errors;
    } cases[] = {
        {"Zone not found", "Start", {"Failed to enter the world: Zone not found"}},
        {"", "Start", {"Failed to enter the world: Unknown error"}},
        {std::nullopt, "Loading", {}},
    };
    for (const auto& c : cases) {
        refusal = c.refusal;
        auto& script = MainScene();
        // One frame lets the script start before its button is pressed.
        Frames(1);
        script.EnterWorldButton->onClick.Invoke();
        Frames();
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_EQ(Lines("Logs", LogLevel::Error), c.errors);
        logs.Clear();
    }
    EXPECT_EQ(asked, std::vector<std::int16_t>(3, WorldDemoOpCodes::EnterWorldRequest));
}

TEST_F(WorldDemoScenesTest, TheAccountWindowsShowExactlyWhileNoMasterRunsHere) {
    auto& auth = Widget("AuthUi", *canvas).AddComponent<AuthUiController>();
    MainScene();
    Frames(1);
    EXPECT_TRUE(auth.Owner().ActiveSelf());
    // A master started in this same process must hide the account windows by the next frame.
    auto& master = MakeHost<MasterServerBehaviour>();
    ASSERT_TRUE(master.StartServer(5000));
    Frames(1);
    EXPECT_FALSE(auth.Owner().ActiveSelf());
}

TEST_F(WorldDemoScenesTest, ALoadSceneArgumentLoadsThatSceneAtTheFirstFrame) {
    // UseArgs receives a pointer, so these arguments must outlive their use. Both sets are locals
    // of the test, hence the reset to nullptr at its end.
    const KelArgs args(std::vector<std::string>{"zarvo", "-kelLoadScene", "Zone"});
    ScreenServices::UseArgs(&args);
    MainScene();
    Frames(1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Zone");
    // Named itself, the scene stays.
    const KelArgs self(std::vector<std::string>{"zarvo", "-kelLoadScene", "Start"});
    ScreenServices::UseArgs(&self);
    // The first half ended in "Zone", so the second half returns to "Start" and builds its widgets
    // anew.
    ASSERT_TRUE(SceneManager::LoadScene("Start"));
    Frames(1);
    MakeCanvas();
    MainScene();
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
    // The scene file holds no objects, so a reload would have removed the script; finding it shows
    // that the scene was left alone.
    EXPECT_NE(SceneManager::FindObjectOfType<WorldDemoMainScene>(), nullptr);  // not loaded again
    ScreenServices::UseArgs(nullptr);
}

TEST_F(WorldDemoScenesTest, TheLoadingSceneHandsTheFetchedAccessToTheConnector) {
    LoadingScene("Failure");
    Frames();
    EXPECT_EQ(asked, std::vector<std::int16_t>{WorldDemoOpCodes::GetCurrentZoneAccess});
    ASSERT_EQ(accesses.size(), 1u);
    EXPECT_EQ(accesses[0].Token, "t-1");
    EXPECT_TRUE(Kel::Client().Rooms.ForceClientMode);
    // The loading script itself changes no scene on success; it leaves the rest to the connector.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Start");
}

TEST_F(WorldDemoScenesTest, LoadingFailuresGoToTheFailureSceneOrStayWithoutOne) {
    // Being disconnected and being refused must lead to the same place: the failure scene if one
    // is set, otherwise an error and no scene change.
    const struct {
        bool connected;
        const char* failure;
        const char* scene;
        std::vector<std::string> errors;
    } cases[] = {
        {false, "Failure", "Failure", {}},
        {true, "Failure", "Failure", {}},
        {false, "", "Start", {"Failure scene is not set"}},
        {true, "", "Start", {"Failure scene is not set"}},
    };
    refusal = "No access found";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.failure) + (c.connected ? ", connected" : ", not connected"));
        // An earlier case may have ended in "Failure", so each one starts over from "Start".
        ASSERT_TRUE(SceneManager::LoadScene("Start"));
        Frames(1);
        // A disconnected case closes the shared socket, so a connected case that follows has to
        // open it again.
        if (c.connected && !socket->IsConnected()) socket->Open();
        if (!c.connected) socket->Disconnect();
        // Cleared after the connection change, so the lines compared below come from the loading
        // scene's own run.
        logs.Clear();
        LoadingScene(c.failure);
        Frames();
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.scene);
        EXPECT_TRUE(accesses.empty());
        EXPECT_EQ(Lines("Logs", LogLevel::Error), c.errors);
        const auto warnings = Lines("Logs", LogLevel::Warn);
        // The exact warning is compared only here, because its reason is the text sent by the
        // master. The missing space after "found." is part of the expected line.
        if (c.connected) {
            EXPECT_EQ(warnings, std::vector<std::string>{"Teleport request failed. Reason: No access found.This might "
                                                         "be intentional(when quitting a game)"});
        }
    }
}

}  // namespace
}  // namespace zarvo::worlddemo
