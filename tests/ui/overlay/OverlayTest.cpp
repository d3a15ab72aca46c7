// The map-name label, the in-game canvases kept across scene loads and the log console.
#include <gtest/gtest.h>

#include <thread>

#include "engine/base/LogConsole.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/overlay/GUIConsole.hpp"
#include "ui/overlay/InGameCanvas.hpp"
#include "ui/overlay/csMapname.hpp"
#include "world/content/GameConfig.hpp"
#include "world/services/FollowCamera.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

// A follow camera that names a fixed area.
class NamedArea final : public FollowCamera {
public:
    // AreaName returns this as it stands, so a test can rename the area between two frames and see
    // whether the label follows.
    std::string area;
    void Follow(engine::GameObject*) override {}
    std::string AreaName() const override { return area; }
};

class OverlayTest : public UiTest {
protected:
    void TearDown() override {
        // An installed camera is a local of the test body and is already destroyed when TearDown
        // runs. The pointer is therefore cleared first, before the base class takes the rest down.
        FollowCamera::Install(nullptr);
        UiTest::TearDown();
    }
    // Returns void because ASSERT_TRUE can only leave a void function. A failed load ends this
    // helper, not the calling test. The scene text holds no objects, so whatever is found
    // afterwards was carried over or created by the test.
    static void Load(const std::string& scene) {
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFromText(scene, R"({"objects": []})", &error)) << error;
    }
};

TEST_F(OverlayTest, MapNameShowsTheFollowCamerasAreaWithAPlayer) {
    NamedArea camera;
    camera.area = "마을";
    FollowCamera::Install(&camera);
    auto& holder = GameObject::Create("Mapname", &canvas->Owner());
    auto& label = holder.AddComponent<csMapname>();
    label.panel = &Widget("MapnamePanel", {0, 0}, {200, 30}, &holder);
    label.maptext = &LabelOn("Text", *label.panel);
    Frame();
    // The camera already names an area here; the missing local player alone keeps the label
    // hidden.
    EXPECT_FALSE(label.IsShown());
    MakeLocalPlayer();
    Frame();
    EXPECT_TRUE(label.IsShown());
    EXPECT_EQ(label.maptext->text, "마을");
    camera.area = "들판";
    Frame();
    EXPECT_EQ(label.maptext->text, "들판");
}

TEST_F(OverlayTest, InGameCanvasesSurviveLoadsAndHideInTheMainAndLoadingScenes) {
    auto& config = GameObject::Create("GameConfig").AddComponent<GameConfig>();
    config.mainScene = "MainDemo";
    config.loadingScene = "Loading";
    const auto make = [](const std::string& name) -> GameObject& {
        auto& o = GameObject::Create(name);
        o.AddComponent<engine::Canvas>();
        o.AddComponent<InGameUIHandler>();
        return o;
    };
    GameObject& first = make("HUD");
    auto& joystick = GameObject::Create("Joystick");
    joystick.AddComponent<engine::Canvas>();
    joystick.AddComponent<InGameJoystickHandler>();
    ASSERT_EQ(InGameUIHandler::Instance(), first.GetComponent<InGameUIHandler>());
    struct Step {
        const char* scene;
        bool shown;
    };
    // Field comes twice, the second time straight after Loading, to show that a hidden canvas is
    // switched on again and not only left on.
    const Step steps[] = {{"Village", true}, {"MainDemo", false}, {"Field", true}, {"Loading", false}, {"Field", true}};
    for (const Step& s : steps) {
        Load(s.scene);
        // Made after the load and before the frame, so the check below sees that the copy is
        // marked destroyed as soon as its handler is added, without waiting for an update.
        GameObject& copy = make("HUD copy");  // each map scene brings its own
        EXPECT_TRUE(copy.IsDestroyed()) << s.scene << ": a second copy destroys itself";
        Frame();
        ASSERT_NE(InGameUIHandler::Instance(), nullptr) << s.scene;
        EXPECT_EQ(&InGameUIHandler::Instance()->Owner(), &first) << s.scene;
        EXPECT_EQ(first.GetComponent<engine::Canvas>()->Enabled(), s.shown) << s.scene;
        EXPECT_EQ(joystick.GetComponent<engine::Canvas>()->Enabled(), s.shown) << s.scene;
    }
}

TEST_F(OverlayTest, ConsoleKeepsTheLast200AndTakesLinesFromOtherThreads) {
    auto& console = GameObject::Create("Console").AddComponent<GUIConsole>();
    console.developmentBuild = false;
    // Writes e0 to e200, which is 201 errors. The worker's line makes 202, so with room for 200
    // the two oldest go and e2 is in front. The warning between them takes no place.
    for (int i = 0; i <= 200; ++i) engine::LogConsole::Write(engine::LogSeverity::Error, "e" + std::to_string(i));
    engine::LogConsole::Write(engine::LogSeverity::Warning, "a warning");
    // Joining at once guarantees the line is written before the checks and comes after all the
    // others.
    std::thread([] { engine::LogConsole::Write(engine::LogSeverity::Error, "from a worker"); }).join();
    EXPECT_TRUE(console.log().empty()) << "the list belongs to the main loop";
    Frame();
    ASSERT_EQ(console.log().size(), GUIConsole::kMaxEntries);
    EXPECT_EQ(console.log().front().message, "e2") << "e0 dropped first, then e1 for the worker's line";
    EXPECT_EQ(console.log().back().message, "from a worker");
    EXPECT_EQ(console.scroll.y, 99999);
    for (const LogEntry& e : console.log()) EXPECT_EQ(e.type, LogType::Error) << "a release build keeps errors only";

    console.developmentBuild = true;
    engine::LogConsole::Write(engine::LogSeverity::Warning, "now kept");
    engine::LogConsole::Write(engine::LogSeverity::Info, "and this");
    Frame();
    EXPECT_EQ(console.log()[console.log().size() - 2].type, LogType::Warning);
    EXPECT_EQ(console.log().back().type, LogType::Log);

    console.Owner().SetActive(false);  // stops listening
    engine::LogConsole::Write(engine::LogSeverity::Error, "not seen");
    // Drained by hand, so a line that had still been queued while the console was inactive would
    // show up in the list.
    console.Drain();
    EXPECT_EQ(console.log().back().message, "and this");
    // Pins the numeric value of each log type, so reordering the enum fails here.
    const std::pair<LogType, int> numbers[] = {
        {LogType::Error, 0}, {LogType::Assert, 1}, {LogType::Warning, 2}, {LogType::Log, 3}, {LogType::Exception, 4}};
    for (auto [type, number] : numbers) EXPECT_EQ(static_cast<int>(type), number);
}

}  // namespace
}  // namespace uitest
