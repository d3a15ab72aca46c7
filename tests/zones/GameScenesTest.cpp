// The client's loading scene and main-scene controller on a manual clock: the pending
// access fetched from a stand-in master and its refusal, the wait for the map server with
// its time-out, the progress bar's easing, and the screens switched by log-in and log-out.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/hub/DialogBoxData.hpp"
#include "framework/hub/Kel.hpp"
#include "framework/hub/KelClient.hpp"
#include "tests/framework/FakeClientSocket.hpp"
#include "tests/framework/LogCapture.hpp"
#include "tests/framework/StandInGameClient.hpp"
#include "zones/GameMainScene.hpp"
#include "zones/GameMapLoadingScene.hpp"
#include "zones/GameOpCodes.hpp"

namespace zarvo {
namespace {

using test::StandInGameClient;

// The fake master answers from refusal, garbage and access, while game records what the scene asks
// of the game client as lines such as "token ..." or "stop". A test sets these fields, calls
// Scene() and then Frames(), and reads the outcome from the two logs and the static slots.
class GameMapLoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        master->Open();
        // The handler reads garbage, refusal and access when a message arrives, so a test may
        // still change them after SetUp. A garbage answer takes precedence; otherwise an empty
        // refusal means that the access is granted.
        master->Remote()->MessageReceived().Subscribe([this](const std::shared_ptr<IIncommingMessage>& message) {
            ++requests;
            if (garbage) return message->Respond(std::vector<std::uint8_t>{0x00, 0x09, 'a'}, ResponseStatus::Success);
            if (refusal.empty()) return message->Respond(access, ResponseStatus::Success);
            message->Respond(refusal, ResponseStatus::Failed);
        });
        access.RoomIp = "10.0.0.5";
        access.RoomPort = 1500;
        access.RoomId = 3;
        access.Token = "0f8fad5b-d9cb-469f-a165-70867728950e";
        // The access names the scene that is already active, so no other scene has to be loadable.
        // A test that wants another target overwrites SceneName before it runs the first frames.
        access.SceneName = engine::SceneManager::ActiveSceneName();
    }
    void TearDown() override {
        // Both slots are static and outlive the fixture. Left filled, they would make the next
        // test's loading scene use an old access or show an old refusal instead of asking the
        // master.
        VantricRoomConnector::RoomAccess.reset();
        GameMapLoadingScene::PendingRefusal.reset();
        // Zero means that Dialogs() was not called or that the test has already unsubscribed. The
        // event channel is shared by the whole process, so a handler left on it would go on
        // receiving later tests' dialogs.
        if (dialogToken != 0) Kel::Events().Unsubscribe(Kel::EventNames::ShowDialogBox, dialogToken);
        engine::Application::Reset();
    }
    // Keeps the dialogs fired from now on in shownDialogs, as a dialog window would.
    void Dialogs() {
        // The handler holds its own share of the list, so the list lives for as long as the
        // subscription does, whatever happens to shownDialogs.
        auto dialogs = std::make_shared<std::vector<DialogBoxData>>();
        dialogToken = Kel::Events().SubscribeManual(
            Kel::EventNames::ShowDialogBox,
            [dialogs](const std::any& first, const std::any&) { dialogs->push_back(std::any_cast<DialogBoxData>(first)); });
        shownDialogs = dialogs;
    }
    // The reference lets a test finish the wiring, such as a player check or the allowed scenes,
    // before the first frame runs.
    GameMapLoadingScene& Scene() {
        auto& scene = engine::GameObject::Create("Loading").AddComponent<GameMapLoadingScene>();
        scene.UseMasterConnection(master);
        scene.UseGameClient(&game);
        // Going back leads to a scene that does not exist, so it leaves the error "Cannot load the
        // scene: ..." in the log, and the tests can see it there without a real scene change.
        scene.ConnectionFailedScene = scene.DisconnectedScene = "NoSuchScene";
        return scene;
    }
    // Each round advances the manual clock by 0.1 s and then pumps the master, so what one frame
    // sends is handled before the next frame begins. That is why two frames are enough for a
    // request and the reaction to its answer.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine::Application::RunFrames(1, 0.1);
            master->Pump();
        }
    }

    test::LogCapture logs;
    std::shared_ptr<test::FakeClientSocket> master = std::make_shared<test::FakeClientSocket>();
    StandInGameClient game;
    RoomAccessPacket access;
    std::string refusal;
    bool garbage = false;  // a Success answer whose body is no access
    // Counted before the kind of answer is chosen, so refused and garbage answers count too.
    int requests = 0;
    std::shared_ptr<std::vector<DialogBoxData>> shownDialogs;
    EventsChannel::Token dialogToken = 0;
};

TEST_F(GameMapLoadingSceneTest, TheFetchedAccessConnectsAndTheTokenGoesOutAtOnceWhenUp) {
    Scene();
    game.connected = true;  // a connection that is up when the wait starts
    Frames(2);
    EXPECT_EQ(requests, 1);
    // The whole log is compared, so this also proves that no "connect" was issued for a connection
    // that was already up.
    EXPECT_EQ(game.log, (std::vector<std::string>{"token " + access.Token}));
    EXPECT_TRUE(Kel::Client().Rooms.ForceClientMode);
}

// In the map scene: the access the loading scene left waiting goes out whole, unasked.
TEST_F(GameMapLoadingSceneTest, TheAccessWaitingInTheMapSceneIsPresentedWithItsToken) {
    // The slot is filled before the first frame, so the scene finds it there and the master's
    // count stays at 0.
    VantricRoomConnector::RoomAccess = access;
    game.connected = true;
    Scene();
    Frames(2);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(game.log, (std::vector<std::string>{"token " + access.Token}));
    // Presenting the access empties the slot; otherwise a later loading scene would present the
    // same token again.
    EXPECT_FALSE(VantricRoomConnector::RoomAccess);
}

TEST_F(GameMapLoadingSceneTest, NoAccessLeadsBackWithTheWarning) {
    // Any text here makes the master answer Failed, and the warning below must quote it as the
    // reason.
    refusal = "No access found";
    Scene();
    Frames(2);
    EXPECT_TRUE(game.log.empty());
    EXPECT_EQ(logs.Messages("GameMapLoadingScene", LogLevel::Warn),
              std::vector<std::string>{
                  "Teleport request failed. Reason: No access found.This might be intentional(when quitting a game)"});
}

TEST_F(GameMapLoadingSceneTest, AnAnswerThatHoldsNoAccessIsAFailure) {
    // The status is still Success, so the failure shows only when the body is read. It must end as
    // a refusal does, with one warning and no call to the game client.
    garbage = true;
    Scene();
    Frames(2);
    EXPECT_TRUE(game.log.empty());
    EXPECT_EQ(logs.Messages("GameMapLoadingScene", LogLevel::Warn).size(), 1u);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).size(), 1u);  // the malformed answer
}

TEST_F(GameMapLoadingSceneTest, WithoutTheMasterNothingIsAsked) {
    // The handler stays subscribed after the disconnect, so a request that still got through would
    // raise the count above 0.
    master->Disconnect();
    Scene();
    Frames(2);
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(game.log.empty());
}

TEST_F(GameMapLoadingSceneTest, AMapServerThatNeverAnswersEndsTheWaitAfterFiveSeconds) {
    Scene();
    // Fifty frames are 5.0 s on the clock, but the wait started later and has not used up its five
    // seconds, so the client is still active. Three more frames bring the clock to 5.3 s and carry
    // the wait past its limit.
    Frames(50);  // the request's frame, then the wait counts from its second frame
    EXPECT_TRUE(game.active);
    Frames(3);
    EXPECT_FALSE(game.active);
    // No token line stands between the two entries: the access is presented only over a connection
    // that is up.
    EXPECT_EQ(game.log, (std::vector<std::string>{"connect 10.0.0.5:1500", "stop"}));
    EXPECT_EQ(logs.Messages("GameMapLoadingScene", LogLevel::Warn),
              std::vector<std::string>{"Client failed to connect to game server: 10.0.0.5:1500 room 3"});
}

// A map server that ends the connection before the player appeared refused it; one that
// ends it afterwards (a travel, a log-out) did not.
TEST_F(GameMapLoadingSceneTest, AnEndBeforeThePlayerAppearsIsARefusalShownByTheNextLoadingScene) {
    // Both rounds are the same except for the answer of the player check, so that answer alone
    // decides whether the dropped connection counts as a refusal.
    for (const bool appeared : {false, true}) {
        SCOPED_TRACE(appeared ? "after the player appeared" : "before the player appeared");
        GameMapLoadingScene::PendingRefusal.reset();
        game.connected = true;
        auto& scene = Scene();
        scene.UsePlayerCheck([appeared] { return appeared; });
        Frames(2);
        // The token must have gone out first, so that the drop below ends an established
        // connection and not the wait for one.
        ASSERT_EQ(game.log.back(), "token " + access.Token);
        game.connected = false;
        Frames(2);
        EXPECT_EQ(GameMapLoadingScene::PendingRefusal.has_value(), !appeared);
        if (!appeared) EXPECT_EQ(*GameMapLoadingScene::PendingRefusal, GameMapLoadingScene::kRefusedText);
        // The old scene is removed and a frame is run before the next round, so that two loading
        // scenes do not watch the same game client. The log is cleared because the next round
        // looks at its last entry.
        engine::Destroy(scene.Owner());
        Frames(1);
        game.log.clear();
    }

    // The next loading scene shows it and asks the master for nothing; its dialog's button
    // goes back to the main scene.
    GameMapLoadingScene::PendingRefusal = GameMapLoadingScene::kRefusedText;
    Dialogs();
    // The rounds above have already asked the master, so the count is compared with this value and
    // not with 0.
    const int asked = requests;
    Scene();
    Frames(2);
    EXPECT_EQ(requests, asked);
    ASSERT_EQ(shownDialogs->size(), 1u);
    EXPECT_EQ(shownDialogs->at(0).Message, GameMapLoadingScene::kRefusedText);
    // Showing the refusal uses it up, so the loading scene after this one asks the master as
    // usual.
    EXPECT_FALSE(GameMapLoadingScene::PendingRefusal);
    // Calling the action stands for a press of the dialog's button. The check below uses rfind
    // from position 0, which tests for a prefix, so the rest of the message may vary.
    shownDialogs->at(0).RightButtonAction();
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back().rfind("Cannot load the scene: ", 0), 0u)
        << "the button loads ConnectionFailedScene";
}

TEST_F(GameMapLoadingSceneTest, ARefusalShowsTheReasonTheMapServerGave) {
    game.connected = true;
    auto& scene = Scene();
    scene.UsePlayerCheck([] { return false; });
    // With a reason callback the pending text is what the callback returns; the test above sets
    // none and gets kRefusedText.
    scene.UseRefusalReason([] { return std::string("Character is on another map"); });
    Frames(2);
    game.connected = false;
    Frames(2);
    ASSERT_TRUE(GameMapLoadingScene::PendingRefusal);
    EXPECT_EQ(*GameMapLoadingScene::PendingRefusal, "Character is on another map");
}

TEST_F(GameMapLoadingSceneTest, AnAccessToASceneOutsideTheGameShowsAnErrorAndGoesBack) {
    access.SceneName = "Elsewhere";
    Dialogs();
    auto& scene = Scene();
    // The target "Elsewhere" is not in this list, so the access is dropped before any connection
    // is tried and the game client's log stays empty.
    scene.AllowedScenes = {"Village"};
    Frames(3);
    EXPECT_FALSE(VantricRoomConnector::RoomAccess) << "nothing waits for that scene";
    ASSERT_EQ(shownDialogs->size(), 1u);
    EXPECT_EQ(shownDialogs->at(0).Message, GameMapLoadingScene::kUnknownSceneText);
    EXPECT_TRUE(game.log.empty());

    // Without a dialog window the client goes back at once.
    Kel::Events().Unsubscribe(Kel::EventNames::ShowDialogBox, dialogToken);
    // Zero keeps TearDown from unsubscribing the same token a second time.
    dialogToken = 0;
    access.SceneName = "Elsewhere";
    // The list is set through the returned reference before any frame runs, so the new scene
    // already has it when the access arrives.
    Scene().AllowedScenes = {"Village"};
    Frames(3);
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back().rfind("Cannot load the scene: ", 0), 0u);
}

TEST(GameMapLoadingSceneFillTest, TheBarReachesFullWithinASecondOfTheHeldLoad) {
    // EaseFill returns the new fill and keeps its timer in the caller's variable, so both are
    // carried from one call to the next.
    float fill = 0, timer = 0;
    // Below the held value the bar eases towards the progress and restarts its timer.
    for (int i = 0; i < 50 && fill < 0.5f - 1e-6f; ++i) fill = GameMapLoadingScene::EaseFill(fill, 0.5f, timer, 0.1f);
    EXPECT_NEAR(fill, 0.5f, 1e-6f);
    EXPECT_EQ(timer, 0.0f);
    int frames = 0;
    // At a progress of 0.9 the load is held, and the bar must run on from 0.5 to 1 instead of
    // stopping at 0.9. The limit of 100 frames ends the loop if the bar never fills.
    while (fill < 1.0f - 1e-6f && frames < 100) {
        fill = GameMapLoadingScene::EaseFill(fill, 0.9f, timer, 0.1f);
        ++frames;
    }
    // Ten frames of 0.1 s are the one second that the bar is allowed.
    EXPECT_LE(frames, 10);
    EXPECT_LE(fill, 1.0f);
}

// Builds the three screens under the names by which the controller looks them up, with only the
// character selection hidden. The log-in events are raised directly on auth, so no log-in runs
// over the fake socket.
class GameMainSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        engine::Application::UseManualClock();
        authUi = &engine::GameObject::Create("AuthUi");
        selection = &engine::GameObject::Create("CharacterSelectionUi");
        creation = &engine::GameObject::Create("CharacterCreationUi");
        selection->SetActive(false);
    }
    void TearDown() override { engine::Application::Reset(); }
    // The order is log-in, selection, creation, so {false, true, false} means that only the
    // character selection is visible.
    std::vector<bool> Shown() const { return {authUi->ActiveSelf(), selection->ActiveSelf(), creation->ActiveSelf()}; }

    KelAuthClient auth{std::make_shared<test::FakeClientSocket>(), [] -> KelSecurity& { return Kel::Security(); }};
    engine::GameObject* authUi = nullptr;
    engine::GameObject* selection = nullptr;
    engine::GameObject* creation = nullptr;
};

TEST_F(GameMainSceneTest, LogInAndOutSwitchTheScreens) {
    auto& controller = engine::GameObject::Create("Main").AddComponent<GameMainScene>();
    controller.UseAuthClient(&auth);
    engine::Application::RunFrames(1, 0.1);
    EXPECT_EQ(GameMainScene::Singleton(), &controller);
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, true}));  // found by name, left as the scene has them
    auth.LoggedIn.Invoke();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
    auth.LoggedOut.Invoke();
    // Logging out does not restore the starting state: the creation screen was active at first and
    // now stays hidden.
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    engine::Destroy(controller.Owner());
    engine::Application::RunFrames(1, 0.1);
    EXPECT_EQ(GameMainScene::Singleton(), nullptr);
    auth.LoggedIn.Invoke();  // no handler is left behind
    // The log-in screen was active before the event, and a handler still connected would have
    // hidden it.
    EXPECT_TRUE(authUi->ActiveSelf());
}

}  // namespace
}  // namespace zarvo
