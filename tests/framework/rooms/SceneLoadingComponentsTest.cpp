// The components that load scenes on a process's road: the bootstrapper loads the
// -kelLoadScene scene at the moment its settings say (never the active one again), and the
// access handler follows each room access to its scene (only the game's own) or hands it
// to the scene's connector at once. Scenes are small files in a content folder of the test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/resources/Resources.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "framework/logging/Logs.hpp"
#include "framework/rooms/SimpleAccessHandler.hpp"
#include "framework/rooms/SimpleBootstrapper.hpp"
#include "framework/rooms/VantricRoomConnector.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"

namespace zarvo {
namespace {

namespace fs = std::filesystem;
using engine::SceneManager;

// A connector that records the accesses handed to it.
class RecordingConnector final : public VantricRoomConnector {
public:
    void ConnectToGame(const RoomAccessPacket& access) override { tokens.push_back(access.Token); }
    std::vector<std::string> tokens;
};

// Runs a step inside a frame, where the components of a process make their requests (a
// scene load then waits for the frame's end).
class InFrame final : public engine::Component {
public:
    static void Run(std::function<void()> step) {
        auto& runner = engine::GameObject::Create("InFrame").AddComponent<InFrame>();
        runner.step_ = std::move(step);
        engine::Application::RunFrame();
    }

protected:
    void Update() override {
        if (step_) std::exchange(step_, {})();
        engine::Destroy(Owner());
    }

private:
    std::function<void()> step_;
};

class SceneLoadingTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        // The hub's own connection, when this test makes it, is no real socket.
        savedFactory = Kel::Advanced().ClientSocketFactory;
        Kel::Advanced().ClientSocketFactory = [] { return std::make_shared<test::FakeClientSocket>(); };
        savedRoot = engine::Resources::ContentRoot();
        savedLevel = Logs::Logger().GetLogLevel();  // the bootstrapper sets the default logger's
        root = fs::temp_directory_path() / ("zarvo-scenes-" + std::to_string(::getpid()));
        fs::create_directories(root / "scenes");
        for (const char* name : {"Main", "Arena"})
            std::ofstream(root / "scenes" / (std::string(name) + ".json")) << R"({"objects": []})";
        engine::Resources::SetContentRoot(root.string());
        ASSERT_TRUE(SceneManager::LoadScene("Main"));
    }
    void TearDown() override {
        VantricRoomConnector::RoomAccess.reset();
        engine::Application::Reset();
        engine::Resources::SetContentRoot(savedRoot);
        Kel::Advanced().ClientSocketFactory = savedFactory;
        Logs::Logger().SetLogLevel(savedLevel);
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // A bootstrapper whose settings are in place before its creation step.
    void Bootstrapper(const std::optional<std::string>& scene, bool onlyAfterConnected, bool enabled) {
        InFrame::Run([=, this] {
            auto& object = engine::GameObject::Create("Bootstrapper");
            object.SetActive(false);
            auto& bootstrapper = object.AddComponent<SimpleBootstrapper>();
            bootstrapper.SceneToLoad = scene;
            bootstrapper.OnlyAfterConnected = onlyAfterConnected;
            bootstrapper.EnableSceneLoading = enabled;
            bootstrapper.Connection = socket;
            object.SetActive(true);
        });
    }
    static RoomAccessPacket Access(const std::string& token, std::optional<std::string> scene) {
        RoomAccessPacket access;
        access.Token = token;
        if (scene) access.Properties = StringDictionary{{"kel.sceneName", *scene}};
        return access;
    }

    test::LogCapture logs;
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    fs::path root;
    std::string savedRoot;
    LogLevel savedLevel = LogLevel::Info;
    KelAdvancedSettings::ClientSocketFactoryFn savedFactory;
};

TEST_F(SceneLoadingTest, TheBootstrapperLoadsItsSceneWhenItsSettingsSay) {
    struct Case {
        std::optional<std::string> scene;
        bool onlyAfterConnected, enabled;
        const char* atCreation;  // the active scene after the creation step
        const char* connected;   // and once the master connection is up
    };
    for (const Case& c : std::vector<Case>{{"Arena", true, true, "Main", "Arena"},
                                           {"Arena", false, true, "Arena", "Arena"},
                                           {"Main", true, true, "Main", "Main"},
                                           {std::nullopt, false, true, "Main", "Main"},
                                           {"Arena", false, false, "Main", "Main"}}) {
        SCOPED_TRACE(c.scene.value_or("none") + (c.onlyAfterConnected ? " after connecting" : " at once"));
        ASSERT_TRUE(SceneManager::LoadScene("Main"));
        socket->Disconnect();
        Bootstrapper(c.scene, c.onlyAfterConnected, c.enabled);
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.atCreation);
        InFrame::Run([this] { socket->Open(); });
        EXPECT_EQ(SceneManager::ActiveSceneName(), c.connected);
    }
}

TEST_F(SceneLoadingTest, AnAccessLoadsOnlyTheGamesScenesOrConnectsAtOnce) {
    auto& handler = engine::GameObject::Create("Handler").AddComponent<SimpleAccessHandler>();
    handler.AllowedScenes = {"Main", "Arena"};
    auto& rooms = Kel::Client().Rooms;

    // The active scene's access goes to its connector at once.
    auto& connector = engine::GameObject::Create("Connector").AddComponent<RecordingConnector>();
    rooms.TriggerAccessReceivedEvent(Access("here", "Main"));
    EXPECT_EQ(connector.tokens, std::vector<std::string>{"here"});

    // A scene that is not the game's is never loaded; the access still waits.
    rooms.TriggerAccessReceivedEvent(Access("bad", "../../etc/passwd"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
    EXPECT_EQ(VantricRoomConnector::RoomAccess->Token, "bad");
    EXPECT_EQ(logs.Messages("SimpleAccessHandler", LogLevel::Error),
              std::vector<std::string>{"Refused to load a scene that is not one of the game's scenes"});

    // Without a scene name, or with loading off, the access only waits.
    rooms.TriggerAccessReceivedEvent(Access("plain", std::nullopt));
    handler.LoadSceneIfFound = false;
    rooms.TriggerAccessReceivedEvent(Access("off", "Arena"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Main");
    EXPECT_EQ(VantricRoomConnector::RoomAccess->Token, "off");
    EXPECT_EQ(connector.tokens.size(), 1u);

    // Another of the game's scenes is loaded and the access waits for its connector.
    handler.LoadSceneIfFound = true;
    rooms.TriggerAccessReceivedEvent(Access("there", "Arena"));
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Arena");
    EXPECT_EQ(VantricRoomConnector::RoomAccess->Token, "there");
}

}  // namespace
}  // namespace zarvo
