// The title's version check against a real loopback HTTP server: the next scene loads 3 s
// after a version that is not newer, a newer one shows the update popup, and every failure
// shows the retry popup; the title never goes on in those cases.
#include <optional>

#include "engine/base/LoopbackPort.hpp"
#include "engine/http/HttpClient.hpp"
#include "engine/http/HttpFileServer.hpp"
#include "engine/render/Browser.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/title/VersionCheck.hpp"
#include "ui/title/VersionNumber.hpp"

namespace uitest {
namespace {

using zarvo::VersionCheck;
using zarvo::VersionNumber;

// Parts are compared as numbers from the left, and a part that one side lacks counts as 0. So
// "1.10" is above "1.9" because 10 > 9, and "1.2" equals "1.2.0".
TEST(VersionNumberTest, DotSeparatedIntegersPartByPart) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.2", "1.2", 0},     {"1.2", "1.2.0", 0}, {"1.3", "1.2", 1},     {"1.10", "1.9", 1},
        {"1.9", "1.10", -1},   {"2", "1.99", 1},    {"1.2.3", "1.2.3", 0}, {"1.2.4", "1.2.3", 1},
        {" 1.2\n", "1.2", 0},  {"01.2", "1.2", 0},  {"1.0.1", "1", 1},
    };
    for (const auto& c : cases) {
        auto a = VersionNumber::Parse(c.a), b = VersionNumber::Parse(c.b);
        ASSERT_TRUE(a && b) << c.a << " " << c.b;
        const int order = a->Compare(*b);
        // Reduces the result to -1, 0 or 1, so the test depends on the sign of Compare() and not
        // on its size.
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
    // Blanks are accepted around the whole text but not inside it. Empty parts, signs and letters
    // are refused, and so is 4294967296, which is 2^32 and one more than 32 unsigned bits hold.
    for (const char* bad : {"", "abc", "1.", ".1", "1..2", "1.2a", "-1", "+1", "1,2", "1 .2", "4294967296", "1e3"})
        EXPECT_FALSE(VersionNumber::Parse(bad)) << bad;
}

TEST(VersionNumberTest, TheFileHoldsItBetweenTheFirstAndSecondEquals) {
    // The name before the first equals sign is ignored and may be empty, and whatever follows a
    // second one is dropped: "a=1.3=b" yields "1.3".
    const std::pair<const char*, const char*> cases[] = {
        {"z=1.2", "1.2"},      {"z=1.2\n", "1.2"}, {"zarvo = 1.10 \r\n", "1.10"},
        {"a=1.3=b", "1.3"},    {"=2", "2"},
    };
    for (const auto& [body, version] : cases) {
        auto got = VersionNumber::FromVersionFile(body);
        ASSERT_TRUE(got) << body;
        EXPECT_TRUE(*got == *VersionNumber::Parse(version)) << body;
    }
    // "z==1.2" fails because the text between the two signs is empty; the number after the second
    // is not considered.
    for (const char* bad : {"z1.3", "z=abc", "z=", "", "z==1.2"}) EXPECT_FALSE(VersionNumber::FromVersionFile(bad)) << bad;
}

// Runs the check against a real server on this machine, but with the client's work and its answers
// held in queues that the test empties by hand. That makes the moment of the answer exact, so the
// three-second wait can be measured from it.
class VersionCheckTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Read before the root is replaced, so that TearDown() can put it back. Tests that call
        // SetUp() again must call TearDown() first, or the temporary folder would be saved as the
        // previous root.
        previousRoot = engine::Resources::ContentRoot();
        content.Write("scenes/Next.json", R"({"objects": [{"name": "NextMarker"}]})");
        engine::Resources::SetContentRoot(content.Path().string());
        VersionCheck::UseHttpClient(&client);
        // Records the address and reports success, so no browser opens during the tests.
        engine::Browser::SetOpener([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        // Taken anew in each SetUp(), before Title() and ServeVersion() use it; both sides must
        // see the same number.
        port = engine::FreeLoopbackPort();
        opened.clear();
        queued.clear();
    }
    void TearDown() override {
        // The opener captures this fixture and the check holds a pointer to its client, so both
        // are detached while the fixture still exists.
        engine::Browser::SetOpener(nullptr);
        VersionCheck::UseHttpClient(nullptr);
        engine::Resources::SetContentRoot(previousRoot);
        UiTest::TearDown();
    }

    // The title: its version label and a popup panel with its text, OK and retry buttons.
    VersionCheck& Title(const std::string& appVersion, const std::string& address) {
        auto& label = Widget("txtVersion", {10, 680}, {300, 30});
        auto& panel = Widget("PopupPanel", {400, 200}, {480, 300});
        auto& popupObject = engine::GameObject::Create("Popup", &canvas->Owner());
        auto& popup = popupObject.AddComponent<zarvo::UIPopup>();
        popup.panel = &panel;
        popup.messageText = &LabelOn("Message", panel);
        auto& check = engine::GameObject::Create("Title").AddComponent<VersionCheck>();
        check.txtVersion = &label.AddComponent<engine::Label>();
        // Both buttons sit on the same spot of the panel; which popup is up shows in which of them
        // is active.
        check.okButton = &ButtonAt("OkButton", {200, 240}, &panel);
        check.retryButton = &ButtonAt("RetryButton", {200, 240}, &panel);
        check.appVersion = appVersion;
        check.versionAddress = address;
        check.storeAddress = "https://store.example/zarvo";
        check.nextScene = "Next";
        // Hidden at the start, so a visible panel is the work of the check.
        panel.SetActive(false);
        return check;
    }
    std::string Address(const std::string& path = "/mmo/zarvo.txt") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    void ServeVersion(const std::string& body) {
        server.Serve("/mmo/zarvo.txt", body);
        std::string error;
        // ASSERT_TRUE returns from the function it stands in, which is why this helper is void. It
        // ends the helper but not the calling test.
        ASSERT_TRUE(server.Start(port, &error)) << error;
    }
    // One frame (the first starts the check), then the fetch and its answer.
    void Answer() {
        Frame();
        // The fetch runs here, and its answer lands in the queue that the loop below empties. The
        // frame before it is needed because the check has not asked for anything until then.
        client.RunQueued();
        for (auto& action : queued) action();
        queued.clear();
    }
    // The marker object is in the scene file written by SetUp(), so finding it means that scene
    // has loaded.
    bool NextLoaded() const { return engine::SceneManager::FindObject("NextMarker") != nullptr; }
    // A missing object counts as not shown, and so does a button that is active itself but sits in
    // a hidden panel.
    bool Shown(const char* name) const {
        auto* o = engine::SceneManager::FindObject(name);
        return o && o->ActiveInHierarchy();
    }
    std::string PopupText() const {
        auto* o = engine::SceneManager::FindObject("Message");
        return o ? o->GetComponent<engine::Label>()->text : "";
    }

    enginetest::TempFolder content;
    std::string previousRoot;
    // Declared before the client, whose callback pushes into it, so it is destroyed after the
    // client.
    std::vector<std::function<void()>> queued;
    // The manual pool starts no work by itself; a fetch waits until the test calls RunQueued().
    engine::http::HttpClient client{[this](std::function<void()> a) { queued.push_back(std::move(a)); },
                                    {},
                                    engine::work::WorkerPool::Manual{}};
    engine::http::HttpFileServer server;
    std::uint16_t port = 0;
    std::vector<std::string> opened;
};

// Equal and older versions both pass. "zarvo=1.9" against 1.10 would fail here if versions were
// compared as text.
TEST_F(VersionCheckTest, AVersionNotNewerGoesOnThreeSecondsAfterTheAnswer) {
    struct Case {
        const char* body;
        const char* app;
    };
    for (const Case c : {Case{"z=1.2", "1.2"}, Case{"z=1.2\n", "1.2"}, Case{"zarvo=1.9", "1.10"},
                         Case{"zarvo=1.2.3", "1.2.3"}, Case{"z = 1.1 = later", "1.2"}}) {
        SCOPED_TRACE(c.body);
        // The framework has already run SetUp() once, so each case first undoes that and starts
        // over with a fresh scene and port. The last case is torn down by the framework.
        TearDown();
        SetUp();
        ServeVersion(c.body);
        auto& check = Title(c.app, Address());
        Answer();
        EXPECT_EQ(check.txtVersion->text, std::string("버전 ") + c.app);
        EXPECT_FALSE(Shown("PopupPanel"));
        Frames(10, 0.25);  // 2.5 s after the answer
        EXPECT_FALSE(NextLoaded());
        // Three more steps bring the time to 13 * 0.25 = 3.25 s, just past the three seconds.
        Frames(3, 0.25);
        EXPECT_TRUE(NextLoaded());
        server.Stop();
    }
}

// The popup must hold the title back however long it stays up, and its button leads to the store
// address set in Title().
TEST_F(VersionCheckTest, ANewerVersionShowsTheUpdatePopupWhoseButtonOpensTheStore) {
    for (const auto& [body, app] : {std::pair{"z=1.3", "1.2"}, std::pair{"z=1.10", "1.9"}, std::pair{"z=2", "1.9.9"}}) {
        SCOPED_TRACE(body);
        TearDown();
        SetUp();
        ServeVersion(body);
        Title(app, Address());
        Answer();
        EXPECT_TRUE(Shown("PopupPanel"));
        EXPECT_EQ(PopupText(), "최신버전이 나왔습니다");
        EXPECT_TRUE(Shown("OkButton"));
        EXPECT_FALSE(Shown("RetryButton"));
        // 40 * 0.25 = 10 s, well past the delay after which an accepted version would have gone
        // on.
        Frames(40, 0.25);
        EXPECT_FALSE(NextLoaded()) << "the title stays";
        Click(*engine::SceneManager::FindObject("OkButton"));
        EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/zarvo"});
        server.Stop();
    }
}

// Covers a body without a version, a missing file and an unreachable server; they share one popup
// but differ in what is logged.
TEST_F(VersionCheckTest, FailuresShowTheRetryPopupAndRetryFetchesAgain) {
    struct Case {
        const char* body;  // none: the server is not running
        const char* path;
        const char* logged;
    };
    // The case without a server has to stay last. The retry after the loop uses the title it
    // leaves behind, whose path is the one that ServeVersion() then serves on the same port.
    const Case cases[] = {
        {"z1.3", "/mmo/zarvo.txt", "The version file holds no version"},
        {"z=abc", "/mmo/zarvo.txt", "The version file holds no version"},
        {"z=1.2", "/mmo/missing.txt", "The version file could not be fetched: HTTP 404"},
        {nullptr, "/mmo/zarvo.txt", "The version file could not be fetched: Couldn't connect"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        TearDown();
        SetUp();
        if (c.body) ServeVersion(c.body);
        Title("1.2", Address(c.path));
        Answer();
        EXPECT_TRUE(Logged(c.logged));
        EXPECT_TRUE(Shown("PopupPanel"));
        EXPECT_EQ(PopupText(), "버전을 확인하지 못했습니다");
        EXPECT_TRUE(Shown("RetryButton"));
        EXPECT_FALSE(Shown("OkButton"));
        Frames(40, 0.25);
        EXPECT_FALSE(NextLoaded()) << "the title stays";
        server.Stop();
    }

    // The server comes up; the retry button fetches again and the title goes on.
    ServeVersion("z=1.2");
    Click(*engine::SceneManager::FindObject("RetryButton"));
    // The popup closes on the click itself, before the new answer is in.
    EXPECT_FALSE(Shown("PopupPanel"));
    // The click has queued the fetch already, so this repeats Answer() without its leading frame.
    client.RunQueued();
    for (auto& action : queued) action();
    queued.clear();
    EXPECT_FALSE(Shown("PopupPanel"));
    Frames(13, 0.25);
    EXPECT_TRUE(NextLoaded());
}

// An empty address counts as a pass, and the next scene still comes after the usual delay.
TEST_F(VersionCheckTest, WithoutAnAddressTheCheckPassesWithOneLogLine) {
    Title("1.2", "");
    Frame();
    // RunQueued() returns how much work it ran, so 0 shows that no request was made.
    EXPECT_EQ(client.RunQueued(), 0u) << "nothing is fetched";
    int lines = 0;
    // Each matching line adds 1, so a message repeated on later frames would be noticed.
    for (const auto& line : log) lines += line.find("No version address is set; the version check passes") != std::string::npos;
    EXPECT_EQ(lines, 1);
    Frames(13, 0.25);
    EXPECT_TRUE(NextLoaded());
}

}  // namespace
}  // namespace uitest
