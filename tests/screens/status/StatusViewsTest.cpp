// The connection badge and the developer HUD following a master connection through its
// states: colours and words, the HUD's texts and panels, and its collapsed state kept in
// the stored preferences across a re-created HUD.
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/Prefs.hpp"
#include "screens/status/ClientConnectionStatusUi.hpp"
#include "screens/status/KelHud.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo::screenstest {
namespace {

// Both views listen to one fake socket, which SetUp hands to ScreenServices and Become moves
// between states. The tests read labels, colours and panels straight after Become, with no frame
// in between, so the views have to react within the status change itself. MakeHud builds a wired
// HUD and can be called again after the first one is destroyed. The preferences outlive both HUDs,
// which is how the collapsed state passes from one to the next.
class StatusViewsTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ScreenServices::Use(nullptr, socket);
        ScreenServices::UsePrefs(&prefs);
    }
    // Moves the fake connection to a status.
    void Become(ConnectionStatus status) {
        if (status == ConnectionStatus::Connecting) socket->Connect("10.1.2.3", 5000, 1000);
        if (status == ConnectionStatus::Connected) socket->Open();
        if (status == ConnectionStatus::Disconnected) socket->Disconnect();
    }
    static std::string Bytes(engine::Color c) {
        // Gives the channels as decimal bytes, for example "114,198,80", and leaves alpha out, so
        // a mismatch in transparency goes unnoticed.
        return std::to_string(engine::Color::Byte(c.r)) + "," + std::to_string(engine::Color::Byte(c.g)) + "," +
               std::to_string(engine::Color::Byte(c.b));
    }
    KelHud& MakeHud() {
        auto& root = Widget("KelHud", *canvas);
        root.SetActive(false);
        auto& hud = root.AddComponent<KelHud>();
        // Set before the root is activated, because an editor-only HUD deactivates itself here as
        // soon as it becomes active.
        hud.EditorOnly = false;
        hud.MasterRunning = &Widget("MasterRunning", root);
        hud.Spawners = &Widget("Spawners", root);
        hud.Rooms = &Widget("Rooms", root);
        hud.MasterConnection = &Widget("MasterConnection", root);
        hud.Disclaimer = &Widget("Disclaimer", root);
        hud.ConnectionStatusText = &LabelIn("Status", *hud.MasterConnection);
        hud.ConnectionPermissionsText = &LabelIn("Permissions", *hud.MasterConnection);
        hud.SpawnersText = &LabelIn("SpawnersText", *hud.Spawners);
        hud.RoomsText = &LabelIn("RoomsText", *hud.Rooms);
        hud.VersionText = &LabelIn("Version", root);
        hud.ToggleButton = &ButtonIn("Toggle", root);
        root.SetActive(true);
        Frames(1);
        return hud;
    }

    // Shared with ScreenServices; the fixture keeps its own pointer so that Become can drive the
    // connection the views are watching.
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    enginetest::TempFolder folder;
    engine::Prefs prefs{folder.Path().string()};
};

TEST_F(StatusViewsTest, TheBadgeShowsEachStatusInItsColour) {
    auto& object = Widget("Badge", *canvas);
    auto& badge = object.AddComponent<ClientConnectionStatusUi>();
    badge.Image = &Widget("Image", object).AddComponent<engine::Image>();
    badge.Text = &LabelIn("Text", object);
    // No change of status follows the badge's first frame, so the word and colour checked next can
    // only come from it reading the current state at its start.
    Become(ConnectionStatus::Connected);  // already connected at its first frame
    Frames(1);
    EXPECT_EQ(badge.Text->text, "Connected");
    EXPECT_EQ(Bytes(badge.Image->color), "114,198,80");
    struct Case {
        ConnectionStatus status;
        const char* word;
        const char* colour;
    };
    // Starts with Disconnected because the socket is already connected: this way every row is a
    // real change of status.
    const std::vector<Case> cases = {
        {ConnectionStatus::Disconnected, "Offline", "200,60,60"},
        {ConnectionStatus::Connecting, "Connecting", "220,160,50"},
        {ConnectionStatus::Connected, "Connected", "114,198,80"},
    };
    for (const auto& c : cases) {
        Become(c.status);
        EXPECT_EQ(badge.Text->text, c.word);
        EXPECT_EQ(Bytes(badge.Image->color), c.colour);
        EXPECT_EQ(Bytes(badge.Text->color), c.colour);
    }
    // Called directly, since Become cannot put the socket into None. The socket itself stays
    // Connected, so the later move to Disconnected is still a change.
    badge.UpdateStatusView(ConnectionStatus::None);
    EXPECT_EQ(badge.Text->text, "Unknown");
    EXPECT_EQ(Bytes(badge.Image->color), "90,90,90");

    badge.ChangeTextColor = false;
    // White differs from all the status colours, so a badge that still tinted its label would be
    // caught.
    badge.Text->color = engine::Color::White();
    Become(ConnectionStatus::Disconnected);
    EXPECT_EQ(badge.Text->text, "Offline");
    EXPECT_EQ(Bytes(badge.Text->color), "255,255,255") << "the label keeps its own colour";
}

TEST_F(StatusViewsTest, TheHudTellsTheConnectionAndKeepsItsCollapsedState) {
    KelHud& hud = MakeHud();
    EXPECT_EQ(hud.VersionText->text, "V2.0.2");
    EXPECT_TRUE(hud.IsExpanded) << "a fresh installation shows it expanded";
    EXPECT_FALSE(hud.Rooms->ActiveSelf()) << "no room registered";
    EXPECT_FALSE(hud.Spawners->ActiveSelf());
    EXPECT_FALSE(hud.MasterConnection->ActiveSelf()) << "started disconnected";
    EXPECT_EQ(hud.SpawnersText->text, "Started Spawners: 0");
    EXPECT_EQ(hud.RoomsText->text, "Created Rooms: 0");

    Become(ConnectionStatus::Connecting);
    EXPECT_EQ(hud.ConnectionStatusText->text, "Connecting...");
    EXPECT_EQ(hud.ConnectionPermissionsText->text, "To 10.1.2.3:5000");
    Become(ConnectionStatus::Connected);
    EXPECT_EQ(hud.ConnectionStatusText->text, "Connected To Master");
    EXPECT_EQ(hud.ConnectionPermissionsText->text, "Permission Level: 0");
    Become(ConnectionStatus::Disconnected);
    EXPECT_EQ(hud.ConnectionStatusText->text, "Not Connected");
    // The same status gives two results: the panel is hidden when the HUD starts out disconnected,
    // but stays shown when the connection is lost later.
    EXPECT_TRUE(hud.MasterConnection->ActiveSelf()) << "a change to Disconnected stays in view";

    hud.ToggleButton->onClick.Invoke();
    EXPECT_FALSE(hud.IsExpanded);
    EXPECT_FALSE(hud.Disclaimer->ActiveSelf());
    EXPECT_FALSE(hud.MasterConnection->ActiveSelf());
    // The default of -1 tells a missing key from a stored 0, which stands for collapsed; expanded
    // is stored as 1.
    EXPECT_EQ(prefs.GetInt(KelHud::HudExpansionPrefKey, -1), 0);
    // The first HUD has to be gone before MakeHud runs again, so that the second takes its state
    // from the preferences alone.
    engine::Destroy(hud.Owner());
    Frames(1);
    KelHud& again = MakeHud();
    EXPECT_FALSE(again.IsExpanded);
    EXPECT_FALSE(again.Disclaimer->ActiveSelf());
    again.ToggleFullWindow();
    EXPECT_EQ(prefs.GetInt(KelHud::HudExpansionPrefKey, -1), 1);
}

TEST_F(StatusViewsTest, AnEditorOnlyHudNeverShowsOutsideTheEditor) {
    auto& root = Widget("KelHud", *canvas);
    root.SetActive(false);
    root.AddComponent<KelHud>().EditorOnly = true;
    // No frame runs before the check, so the HUD has to switch its own object off during this
    // call.
    root.SetActive(true);
    EXPECT_FALSE(root.ActiveSelf());
}

}  // namespace
}  // namespace zarvo::screenstest
