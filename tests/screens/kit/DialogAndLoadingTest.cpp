// The dialog window and the loading panel fed through the event bus as the screens feed
// them: the queue that never stacks dialogs, the button rules, invalid records, the rows
// keyed by promise, the spinner, the subscriptions that a scene unload does not end, and
// the kit root under -kelDestroyUi.
#include <any>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelArgs.hpp"
#include "screens/kit/KelUi.hpp"
#include "tests/screens/ScreensTestSupport.hpp"

namespace zarvo::screenstest {
namespace {

using Step = std::function<void(DialogBoxUi&)>;

// Passes the value on unchanged, so tests can also send an empty any or something that is not a
// dialog record.
void Fire(const std::any& first) { Kel::Events().Fire(Kel::EventNames::ShowDialogBox, first); }
// Invokes the handler directly, whether or not the button is visible or enabled. The pointer must
// not be null.
void Click(engine::Button* button) { button->onClick.Invoke(); }

class DialogBoxTest : public ScreensTest {};

// Subscribes to "test.ping" for its scene's life when it wakes.
struct PingListener : engine::Component {
    // Static because the scene loader creates the component and the test holds no pointer to it.
    // It outlives the scene, so a test must reset it before counting.
    static inline int pings = 0;
    void Awake() override {
        Kel::Events().Subscribe("test.ping", [](const std::any&, const std::any&) { ++pings; });
    }
};

// What the window shows after each step: its message, or "" when hidden, and how many
// records wait.
struct Seen {
    std::string message;
    // Counts only waiting records. The one on screen is not included, so a single shown dialog
    // gives 0.
    std::size_t queued;
};

TEST_F(DialogBoxTest, RecordsQueueInFiringOrderAndEachClickShowsTheNext) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Seen> seen;
    };
    // The value is captured by copy, as the step runs long after the call that made it.
    const auto fire = [](std::any first) { return Step([first](DialogBoxUi&) { Fire(first); }); };
    const auto right = Step([](DialogBoxUi& d) { Click(d.Button3); });
    const auto record = [](const char* text) { return std::any(DialogBoxData::CreateInfo(text)); };
    // In the first case A is shown with 0 waiting, then B arrives and waits, making 1. The first
    // click replaces A with B and empties the queue, and the second click hides the window. Each
    // case needs one seen entry for every step, because both lists are read with the same index.
    const std::vector<Case> cases = {
        {"two records", {fire(record("A")), fire(record("B")), right, right}, {{"A", 0}, {"A", 1}, {"B", 0}, {"", 0}}},
        {"a non-record is never queued", {fire(record("A")), fire(std::any(7)), right}, {{"A", 0}, {"A", 0}, {"", 0}}},
        {"a record without a message is never shown",
         {fire(record("")), fire(record("A")), fire(record("")), right},
         {{"", 0}, {"A", 0}, {"A", 0}, {"", 0}}},
        {"nothing fired", {fire(std::any())}, {{"", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window, so no queue or text carries over from the one before.
        DialogBoxUi& dialog = MakeDialogBox();
        ASSERT_FALSE(dialog.IsShown()) << "a window created shown hides itself";
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](dialog);
            EXPECT_EQ(dialog.IsShown() ? dialog.Text->text : "", c.seen[i].message) << "step " << i;
            EXPECT_EQ(dialog.QueuedCount(), c.seen[i].queued) << "step " << i;
        }
        // The frame lets the destruction finish before the next case fires, so the old window does
        // not take part in it.
        engine::Destroy(dialog.Owner());
        Frames(1);
    }
}

TEST_F(DialogBoxTest, TheButtonsShowAsTheRecordAsks) {
    struct Case {
        const char* name;
        DialogBoxData data;
        std::string left, middle, right;  // each button's label, "-" when hidden
        bool input;
    };
    DialogBoxData leftOnly("only left");
    leftOnly.LeftButtonText = "Back";
    // Emptied on purpose: a record that leaves the right text alone still shows a right button, as
    // the case with three buttons expects.
    leftOnly.RightButtonText = "";
    DialogBoxData none("no button text");
    // With no text on any button the right one must still appear as Close, otherwise the dialog
    // could not be dismissed. An empty right text hides the button only when another button is
    // offered, as in the case with the left button only.
    none.RightButtonText = "";
    DialogBoxData three("three");
    three.LeftButtonText = "L";
    three.MiddleButtonText = "M";
    const std::vector<Case> cases = {
        {"info", DialogBoxData::CreateInfo("Saved"), "-", "-", "Close", false},
        {"error", DialogBoxData::CreateError("Failed"), "-", "-", "Close", false},
        {"left only", leftOnly, "Back", "-", "-", false},
        {"no text anywhere", none, "-", "-", "Close", false},
        {"three buttons", three, "L", "M", "Close", false},
        {"text input", DialogBoxData::CreateTextInput("Name?", [](const std::string&) {}, "OK"), "Close", "-", "OK",
         true},
    };
    DialogBoxUi& dialog = MakeDialogBox();
    // Reads the label only from a visible button, so text left on a hidden one by an earlier
    // record does not count.
    const auto label = [](engine::Button* b) { return Shown(b) ? TextOf(b) : std::string("-"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fire(c.data);
        EXPECT_EQ(dialog.Text->text, c.data.Message);
        EXPECT_EQ(label(dialog.Button1), c.left);
        EXPECT_EQ(label(dialog.Button2), c.middle);
        EXPECT_EQ(label(dialog.Button3), c.right);
        EXPECT_EQ(Shown(dialog.Input), c.input);
        // Closes the window before the next case, whose record would otherwise wait in the queue
        // while the old one stayed on screen.
        dialog.CloseDialog();
    }
}

TEST_F(DialogBoxTest, TheRightClickOfATextInputPassesTheTextAndTheLeftClickCallsNothing) {
    DialogBoxUi& dialog = MakeDialogBox();
    std::vector<std::string> received;
    const auto input = DialogBoxData::CreateTextInput("Password?", [&](const std::string& t) { received.push_back(t); },
                                                      "Join");
    // The record is fired twice in this test, so its callback must work for each showing. It holds
    // a reference to the local vector above.
    Fire(input);
    EXPECT_EQ(dialog.Input->Text(), "");
    dialog.Input->SetText("hunter22");
    Click(dialog.Button3);
    EXPECT_EQ(received, std::vector<std::string>{"hunter22"});
    EXPECT_FALSE(dialog.IsShown());

    Fire(input);
    // The left button closes the window without running the callback, so the count stays at the
    // one entry from the first showing.
    Click(dialog.Button1);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(DialogBoxTest, AShownDialogIsDrawnAboveItsSiblings) {
    DialogBoxUi& dialog = MakeDialogBox();
    // Added after the dialog, so it is the last child and would be drawn over the dialog if
    // showing did not reorder them.
    Widget("LaterPanel", *canvas);
    Fire(DialogBoxData::CreateInfo("on top"));
    // Later siblings are drawn on top, so the shown window has to be the last child of the canvas.
    EXPECT_EQ(&canvas->Child(canvas->ChildCount() - 1), &dialog.Owner());
}

// A window kept across scene loads still shows dialogs after them, and a window of the new
// scene that subscribes with a scene-long subscription at its creation keeps it: the old
// scene's unload is announced before the new scene's objects wake.
TEST_F(DialogBoxTest, SubscriptionsOutliveTheSceneUnloadsAroundThem) {
    // As the framework's loop does in the program.
    engine::SceneManager::SceneUnloaded().Subscribe([](const std::string&) { EventsChannel::NotifySceneUnloaded(); });
    DialogBoxUi& kept = MakeDialogBox();
    // Without this the first load would destroy the window along with its scene, and nothing would
    // be left to test.
    engine::SceneManager::DontDestroyOnLoad(kept.Owner());
    std::string error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("First", R"({"objects": []})", &error)) << error;
    // The second load also unloads a scene that was itself loaded, so the window's subscription
    // has to survive more than one unload notice.
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("Second", R"({"objects": []})", &error)) << error;
    Fire(DialogBoxData::CreateInfo("after two loads"));
    EXPECT_TRUE(kept.IsShown());

    PingListener::pings = 0;
    // The name must be registered before the load below, since the scene text refers to the
    // component by it.
    engine::ComponentRegistry::Register<PingListener>("ScreensTestPingListener");
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText(
        "Third", R"({"objects": [{"name": "L", "components": [{"type": "ScreensTestPingListener"}]}]})", &error))
        << error;
    Kel::Events().Fire("test.ping");
    // Exactly one: the listener woke once and its subscription is still there. If the unload
    // notice came after the new objects woke, it would end this subscription and the count would
    // be 0.
    EXPECT_EQ(PingListener::pings, 1);
    // Loading another scene unloads Third, which must end the listener's subscription.
    engine::SceneManager::LoadSceneFromText("Fourth", R"({"objects": []})", &error);
    EXPECT_FALSE(Kel::Events().Fire("test.ping")) << "a scene-long subscription ends with its scene";
}

TEST_F(DialogBoxTest, ADestroyedWindowReceivesNothing) {
    DialogBoxUi& dialog = MakeDialogBox();
    engine::Destroy(dialog.Owner());
    Frames(1);
    // Fire returns false when no handler takes the event, which shows that the window's
    // subscription went with it.
    EXPECT_FALSE(Kel::Events().Fire(Kel::EventNames::ShowDialogBox, DialogBoxData::CreateInfo("late")));
}

class LoadingTest : public ScreensTest {
protected:
    // Writes each visible item as its promise id and text, for example "7:Loading...". An item
    // that is listed while its row is inactive reads "hidden", so a mismatch between the two shows
    // up in the comparison.
    std::vector<std::string> Rows(const LoadingUi& loading) const {
        std::vector<std::string> rows;
        for (const auto& [id, row] : loading.VisibleItems())
            rows.push_back(std::to_string(id) + ":" + (Shown(row) ? row->Message->text : "hidden"));
        return rows;
    }
    // Fires the loading event and returns its promise, which the caller finishes to remove the
    // row. With no text given, the row falls back to "Loading...".
    std::shared_ptr<EventsChannel::Promise> Start(std::any text = {}) {
        return Kel::Events().FireWithPromise(Kel::EventNames::ShowLoading, text);
    }
};

TEST_F(LoadingTest, OneRowPerUnfinishedPromiseAndThePanelShowsWhileOneDoes) {
    LoadingUi& loading = MakeLoading();
    EXPECT_FALSE(loading.Owner().ActiveSelf());
    const auto first = Start(std::string("Logging in"));
    const auto second = Start();
    // The channel chooses the ids, so the expected rows are built from them and not from fixed
    // numbers.
    const std::int32_t a = first->EventId(), b = second->EventId();
    EXPECT_EQ(Rows(loading), (std::vector<std::string>{std::to_string(a) + ":Logging in",
                                                       std::to_string(b) + ":Loading..."}));
    EXPECT_TRUE(loading.Owner().ActiveSelf());
    EXPECT_EQ(&loading.ItemsGroup->Child(1), &loading.VisibleItems().at(b)->Owner()) << "rows in firing order";
    first->Finish();
    // Finishing removes the row at once, with no frame in between, and the panel stays up for the
    // other promise.
    EXPECT_EQ(Rows(loading), (std::vector<std::string>{std::to_string(b) + ":Loading..."}));
    EXPECT_TRUE(loading.Owner().ActiveSelf());
    first->Finish();  // a second finish does nothing
    second->Finish();
    EXPECT_TRUE(Rows(loading).empty());
    EXPECT_FALSE(loading.Owner().ActiveSelf());

    // The rows come back from the pool: a third promise reuses one, and no copy is made.
    const std::size_t made = loading.ItemsGroup->ChildCount();
    const auto third = Start(std::string("again"));
    // Two rows were in use together earlier and both are free again, so one more promise must not
    // add a child to the group.
    EXPECT_EQ(loading.ItemsGroup->ChildCount(), made);
    third->Finish();
}

TEST_F(LoadingTest, APromiseFinishedBeforeItsRowLeavesNoRow) {
    LoadingUi& loading = MakeLoading();
    EventsChannel::Promise finished(41);
    finished.Finish();
    auto promise = std::make_shared<EventsChannel::Promise>(42);
    // Finished before the event is fired, so the panel meets a promise that will not finish later.
    // A row waiting for that moment would stay for good.
    promise->Finish();
    Kel::Events().Fire(Kel::EventNames::ShowLoading, promise, std::string("gone"));
    EXPECT_TRUE(Rows(loading).empty());
    EXPECT_FALSE(loading.Owner().ActiveSelf());
    // A first argument of the wrong type must be ignored without an exception and without a row.
    Kel::Events().Fire(Kel::EventNames::ShowLoading, std::string("not a promise"));
    EXPECT_TRUE(Rows(loading).empty());
}

TEST_F(LoadingTest, TheSpinnerTurns720DegreesASecondWhileShown) {
    LoadingUi& loading = MakeLoading();
    const auto promise = Start();
    // 720 degrees a second for 0.125 seconds gives 90.
    Frames(1, 0.125);  // 90 degrees
    // The absolute value is compared, so either direction of turning passes.
    EXPECT_NEAR(std::fabs(loading.RotatingImage->LocalRotation().AngleZ()), 90.0f, 0.01f);
    promise->Finish();
    // The same step again would add another 90 degrees if the hidden panel were still turning.
    Frames(1, 0.125);
    EXPECT_NEAR(std::fabs(loading.RotatingImage->LocalRotation().AngleZ()), 90.0f, 0.01f) << "hidden: still";
}

TEST_F(LoadingTest, UnderDestroyUiTheKitRootAndTheMarkedObjectsGoAndNoDialogIsSubscribed) {
    // The services receive a pointer to the arguments, so this object must live as long as they
    // read it.
    const KelArgs args({"zarvo", "-kelDestroyUi"});
    ScreenServices::UseArgs(&args);
    auto& root = engine::GameObject::Create("KelUi");
    // Keeps the kit from waking until its dialog window has been assigned. Activating the root
    // further down starts it with everything in place.
    root.SetActive(false);
    auto& kit = root.AddComponent<KelUi>();
    auto& window = Widget("DialogBox", root);
    window.SetActive(false);
    kit.DialogBox = &window.AddComponent<DialogBoxUi>();
    auto& marked = engine::GameObject::Create("ServerDropsThis");
    marked.AddComponent<KelUiDestroyer>();
    root.SetActive(true);
    // The objects are looked up only after a frame, which gives their destruction time to take
    // effect.
    Frames(1);
    EXPECT_EQ(engine::SceneManager::FindObject("KelUi"), nullptr);
    EXPECT_EQ(engine::SceneManager::FindObject("ServerDropsThis"), nullptr);
    EXPECT_EQ(KelUi::Instance(), nullptr);
    EXPECT_FALSE(Kel::Events().Fire(Kel::EventNames::ShowDialogBox, DialogBoxData::CreateInfo("none")));
}

TEST_F(LoadingTest, TheKitRootSubscribesAHiddenDialogWindowAndIsTheInstance) {
    const KelArgs args({"zarvo"});
    ScreenServices::UseArgs(&args);
    auto& window = Widget("DialogBox", *canvas);
    // Hidden before the component is added and never activated by the test, so the window cannot
    // have subscribed by waking. The kit root has to do it.
    window.SetActive(false);
    auto& dialog = window.AddComponent<DialogBoxUi>();
    // Only the text and the right button are wired, so showing this record has to work without the
    // other two buttons and the input field.
    dialog.Text = &LabelIn("Text", window);
    dialog.Button3 = &ButtonIn("Button3", window);
    auto& kit = engine::GameObject::Create("KelUi").AddComponent<KelUi>();
    EXPECT_EQ(KelUi::Instance(), &kit);
    // The test never assigns this reference, so the kit root must find the window itself, even
    // though it is inactive.
    EXPECT_EQ(kit.DialogBox, &dialog);
    Fire(DialogBoxData::CreateError("shown from hidden"));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.Text->text, "shown from hidden");
    Click(dialog.Button3);
    EXPECT_FALSE(dialog.IsShown());
}

}  // namespace
}  // namespace zarvo::screenstest
