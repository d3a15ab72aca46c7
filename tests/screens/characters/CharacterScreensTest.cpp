// The character screens against the game's master modules over a real database: the list
// asked for when the screen shows, slots rebuilt from it, creation with the client's name
// rules and the master's refusals, deletion after the confirmation by the answered name,
// the create button's limit, entering the world, and the wire forms the master receives.
#include <any>
#include <string>
#include <vector>

#include "engine/core/SceneManager.hpp"
#include "engine/widgets/Dropdown.hpp"
#include "framework/client/KelAuthClient.hpp"
#include "framework/client/KelSecurity.hpp"
#include "persistence/Database.hpp"
#include "screens/characters/UICharacterSelection.hpp"
#include "tests/screens/ScreensMasterFixture.hpp"
#include "tests/zones/ZonesMasterFixture.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "zones/CharacterModule.hpp"
#include "zones/GameModule.hpp"
#include "zones/TemplatePlayerClasses.hpp"

namespace zarvo::screenstest {
namespace {

// Puts the master and the client in one process, joined by a fake socket. ZonesMasterFixture
// supplies the host, config, store and database, and WidgetBuilder makes the widgets that
// BuildScreens wires together. A test clicks a button, then calls Frame or Settle to carry the
// request to the master and the answer back. Nothing arrives until one of them runs.
class CharacterScreensTest : public test::ZonesMasterFixture, public WidgetBuilder {
protected:
    void SetUp() override {
        ZonesMasterFixture::SetUp();
        MakeCanvas();
        // Slime is listed as a template that is not a player class, so that the creation dropdown
        // can be checked to leave it out.
        config->spawningTemplates = {"Warrior", "Slime", "Archer"};
        auto& characters = engine::GameObject::Create("Characters", &host->Owner()).AddComponent<CharacterModule>();
        characters.SetCharacterStore(store);
        characters.SetPlayerClasses(std::make_shared<test::FakePlayerClasses>());
        engine::GameObject::Create("Game", &host->Owner()).AddComponent<GameModule>().SetCharacterStore(store);
        ASSERT_TRUE(host->StartServer(5000));
        database->Add("alice", "secret", "alice@example.com");
        // OR IGNORE keeps a row already present for the account, so a duplicate key does not fail
        // the set-up.
        Database::ExecuteNonQuery("INSERT OR IGNORE INTO account_info VALUES ('alice', '', NULL, NULL, 0, 0, 0)", {});
        socket->Open();
        SocketOf(*host).Accept(socket->Remote());
        ScreenServices::Use(&auth, socket);
        // Logging in takes several exchanges and gets an empty callback here, so the result can
        // only be read after Settle has run them.
        auth.LogIn("alice", "secret", {});
        Settle();
        ASSERT_TRUE(auth.IsLoggedIn());
        // Records the text of each dialog instead of showing a window. The any_cast throws if the
        // event's first argument is not a DialogBoxData.
        Kel::Events().SubscribeManual(Kel::EventNames::ShowDialogBox, [this](const std::any& first, const std::any&) {
            dialogs.push_back(std::any_cast<DialogBoxData>(first).Message);
        });
        BuildScreens();
    }
    void TearDown() override {
        Kel::Events().Destroy();  // the dialog listener holds this fixture
        ZonesMasterFixture::TearDown();
        ScreenServices::Reset();
    }

    // Carries a request through its whole chain without real waiting. Each round delivers socket
    // data, waits for the worker, runs the queued hashing and fires due timers without advancing
    // the clock. An exchange with several hops needs several rounds. The count is fixed at 12, so
    // a longer exchange would be left half done.
    void Settle() {
        for (int round = 0; round < 12; ++round) {
            socket->Pump();
            worker->WaitIdle();
            host->Hasher()->RunQueued();
            STimer::Instance().Update(0.0);
        }
        // Delivers what the last round's worker, hashing or timers have just sent.
        socket->Pump();
    }
    // A frame of the screens, then the answers.
    void Frame() {
        // The screens run before the answers arrive, so a change caused by an answer shows in the
        // widgets only on the next frame. That is why some tests call Frame twice.
        engine::Application::RunFrames(1, 0.1);
        Settle();
    }

    void BuildScreens() {
        auto& popupObject = Widget("Popup", *canvas);
        popup = &popupObject.AddComponent<UIPopup>();
        popup->panel = &Widget("PopupPanel", popupObject);
        popup->messageText = &LabelIn("PopupText", *popup->panel);
        popup->panel->SetActive(false);
        auto& confirmObject = Widget("Confirm", *canvas);
        confirm = &confirmObject.AddComponent<UIPopupDialog>();
        confirm->panel = &Widget("ConfirmPanel", confirmObject);
        confirm->messageText = &LabelIn("ConfirmText", *confirm->panel);
        confirm->okButton = &ButtonIn("Ok", *confirm->panel, "OK");
        confirm->cancelButton = &ButtonIn("Cancel", *confirm->panel, "Cancel");
        // The panel starts hidden so that a later IsShown can only be the result of a click.
        confirm->panel->SetActive(false);

        auto& creationObject = Widget("CharacterCreationUi", *canvas);
        // Switched off before the component is added, so the references below are all set before
        // the screen is first activated.
        creationObject.SetActive(false);
        creation = &creationObject.AddComponent<UICharacterCreation_AddOn>();
        creation->panel = &Widget("Panel", creationObject);
        creation->nameInput = &InputIn("Name", *creation->panel);
        creation->classDropdown = &Widget("Class", *creation->panel).AddComponent<engine::Dropdown>();
        creation->createButton = &ButtonIn("Create", *creation->panel);
        creation->cancelButton = &ButtonIn("Cancel", *creation->panel);
        creation->uiPopup = popup;

        auto& selectionObject = Widget("CharacterSelectionUi", *canvas);
        selectionObject.SetActive(false);
        // Neither the confirmation dialog nor the creation screen is assigned to the selection
        // here, yet the tests expect its buttons to open both.
        selection = &selectionObject.AddComponent<UICharacterSelection_AddOn>();
        selection->panel = &Widget("Panel", selectionObject);
        selection->content = &Widget("Content", *selection->panel);
        selection->createButton = &ButtonIn("CreateButton", *selection->panel);
        selection->quitButton = &ButtonIn("QuitButton", *selection->panel);
    }
    // The names the slots show, in order.
    std::vector<std::string> Slots() const {
        std::vector<std::string> names;
        // Children without a slot component are skipped, so positions here match SlotAt only while
        // the content holds nothing but slots.
        for (std::size_t i = 0; i < selection->content->ChildCount(); ++i)
            if (auto* slot = selection->content->Child(i).GetComponent<UICharacterSelectionSlot>())
                names.push_back(slot->nameText->text);
        return names;
    }
    // The index counts all children of the content and the component is not checked for null, so
    // call it only for a slot that Slots has shown to exist.
    UICharacterSelectionSlot& SlotAt(std::size_t i) const {
        return *selection->content->Child(i).GetComponent<UICharacterSelectionSlot>();
    }
    // Shows the selection (as the main scene does after log-in) and lets it settle.
    void OpenSelection() {
        // Activating the screen asks for the list. The first frame ends with the answer received,
        // and the second builds the slots from it.
        selection->Owner().SetActive(true);
        Frame();
        Frame();
    }
    // Types the name into the shown creation screen and clicks create.
    void CreateNamed(const std::string& name) {
        // Gives a screen that was only just shown one frame to run before its name field is
        // filled. The frame after the click sends the request and takes in the answer.
        Frame();
        creation->nameInput->SetText(name);
        creation->createButton->onClick.Invoke();
        Frame();
    }
    // Returns the bodies of the frames sent with this op code since the test began, not just the
    // latest. Each string is built from a byte range, so zero bytes inside a body are kept.
    std::vector<std::string> Bodies(std::int16_t opCode) const {
        std::vector<std::string> bodies;
        for (const auto& body : FrameBodies(*socket, opCode)) bodies.emplace_back(body.begin(), body.end());
        return bodies;
    }
    static std::string Tr(const char* key) { return ScreenWindow::Translate(key); }

    // Members are initialised in declaration order: security and auth both take the socket, so it
    // must stay above them.
    std::shared_ptr<test::FakeClientSocket> socket = std::make_shared<test::FakeClientSocket>();
    // The key pair is handed over at once through the callback, so no key generation runs and the
    // handshake does not wait for one.
    KelSecurity security{socket, [](int, std::function<void(KelSecurity::KeyPair)> done) { done(ScreensKeyPair()); }};
    KelAuthClient auth{socket, [this]() -> KelSecurity& { return security; }};
    UIPopup* popup = nullptr;
    UIPopupDialog* confirm = nullptr;
    UICharacterCreation_AddOn* creation = nullptr;
    UICharacterSelection_AddOn* selection = nullptr;
    // Dialog texts in the order they were fired. They add up over a test unless it clears them.
    std::vector<std::string> dialogs;
};

TEST_F(CharacterScreensTest, NamesAreCheckedOnTheClientAndTheMasterDecidesTheRest) {
    OpenSelection();
    EXPECT_TRUE(Slots().empty());
    selection->createButton->onClick.Invoke();
    Frame();
    EXPECT_FALSE(selection->IsVisible());
    ASSERT_TRUE(creation->IsVisible());
    EXPECT_EQ(creation->classDropdown->options, (std::vector<std::string>{"Warrior", "Archer"}));

    struct Case {
        const char* name;
        std::string popup;  // the popup's text afterwards, "" when it stays closed
        std::string dialog;
    };
    // "ab" fails on length. "ab!" and "a b" have three characters, so they pass the length check
    // and fail on the character used. "Knight7Knight7" has 14 characters and passes the client, so
    // the master refuses it and both a dialog and the popup appear.
    const std::vector<Case> cases = {
        {"ab", Tr("NICKNAME_ERROR2"), ""},
        {"ab!", Tr("NICKNAME_ERROR3"), ""},
        {"a b", Tr("NICKNAME_ERROR3"), ""},
        {"Knight7Knight7", Tr("NICKNAME_ERROR"), "Invalid character name length"},  // no client maximum
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the previous case's dialogs so the comparison below covers this name alone.
        dialogs.clear();
        CreateNamed(c.name);
        // A closed popup keeps its last text, so the text counts only while the popup is shown.
        EXPECT_EQ(popup->IsShown() ? popup->messageText->text : "", c.popup);
        EXPECT_EQ(dialogs, c.dialog.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.dialog});
        EXPECT_TRUE(creation->IsVisible());
        // Closes the popup by hand, otherwise the next case would start with it open.
        popup->panel->SetActive(false);
    }
    // One entry for four names: the three refusals made on the client log no error.
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error),
              std::vector<std::string>{"Failed to create character: Invalid character name length"});

    // The first name is three Korean syllables, nine bytes in UTF-8, and must be accepted like a
    // plain ASCII one.
    for (const char* name : {"용사단", "Knight7"}) {
        CreateNamed(name);
        EXPECT_FALSE(creation->IsVisible()) << name << ": back to the selection";
        EXPECT_EQ(creation->nameInput->Text(), "");
        Frame();
        // Reopens the creation screen for the next name. After the last pass it stays open for the
        // attempt with the taken name.
        selection->createButton->onClick.Invoke();
        Frame();
    }
    CreateNamed("Knight7");
    EXPECT_EQ(dialogs.back(), "이미 존재하는 아이디 입니다") << "the master's text for a taken name";
    EXPECT_EQ(popup->messageText->text, Tr("NICKNAME_ERROR"));
    EXPECT_TRUE(creation->IsVisible());
    creation->cancelButton->onClick.Invoke();
    // The first frame brings the selection back and fetches its list, the second rebuilds the
    // slots.
    Frame();
    Frame();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"용사단", "Knight7"}));
    EXPECT_NE(SlotAt(0).image->sprite, nullptr) << "the Warrior's icon";
    const auto created = Bodies(GameOpCodes::PlayerCreateCharacter);
    // Four requests were sent: Knight7Knight7, the Korean name, Knight7 and Knight7 again. The
    // names refused on the client never reached the socket, so index 2 is the first Knight7.
    ASSERT_EQ(created.size(), 4u);
    const auto packet = DecodeGameBody<CharacterCreatePacket>(std::vector<std::uint8_t>(created[2].begin(), created[2].end()));
    EXPECT_EQ(packet.ClassName, "Warrior");
    EXPECT_EQ(packet.CharacterName, "Knight7");
}

TEST_F(CharacterScreensTest, DeletionAsksFirstAndRemovesTheAnsweredNameAndTheLimitFollows) {
    for (const char* name : {"abc", "Bob", "Cid", "Dan"}) {
        selection->Owner().SetActive(true);
        Frame();
        // Opens the creation screen directly instead of through the selection's create button.
        creation->Show();
        CreateNamed(name);
    }
    OpenSelection();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"abc", "Bob", "Cid", "Dan"}));
    EXPECT_FALSE(selection->createButton->interactable) << "4 characters at the limit of 4";

    SlotAt(0).deleteButton->onClick.Invoke();
    EXPECT_TRUE(confirm->IsShown());
    EXPECT_TRUE(Bodies(GameOpCodes::PlayerDeleteCharacter).empty()) << "nothing is sent before OK";
    confirm->cancelButton->onClick.Invoke();
    Frame();
    EXPECT_TRUE(Bodies(GameOpCodes::PlayerDeleteCharacter).empty());

    // Asks again after the cancel, which must have left the slot and its button usable.
    SlotAt(0).deleteButton->onClick.Invoke();
    // The list changes before the answer comes: the entry with the answered name goes.
    selection->characterList.insert(selection->characterList.begin(), CharacterInfoForSelection{"Zed", "Warrior"});
    // The list is now Zed, abc, Bob, Cid, Dan while the request names abc. Removing by the clicked
    // position 0 would drop Zed, so only removal by name gives the order expected below.
    confirm->okButton->onClick.Invoke();
    // Settle takes in the answer without running a frame, so the slots are rebuilt only by the
    // Frame further down.
    Settle();
    const auto sent = Bodies(GameOpCodes::PlayerDeleteCharacter);
    ASSERT_EQ(sent.size(), 1u);
    // Four bytes and the three letters make 7. The length is given because the zero bytes would
    // otherwise end the string. The literal is split because a, b and c are hex digits and would
    // be read as part of the escape before them.
    EXPECT_EQ(sent[0], std::string("\x00\x00\x03\x00" "abc", 7));
    Frame();
    EXPECT_EQ(Slots(), (std::vector<std::string>{"Zed", "Bob", "Cid", "Dan"}));
    // Zed counted towards the limit, so the list goes from four entries to three and the button
    // opens again.
    selection->characterList.erase(selection->characterList.begin());
    Frame();
    EXPECT_TRUE(selection->createButton->interactable) << "below the limit the next frame";

    // A character the master does not know: its refusal, the slot stays.
    selection->characterList.push_back({"Ghost", "Warrior"});
    Frame();
    // The list is Bob, Cid, Dan, Ghost, so index 3 is the entry that exists only on the client.
    SlotAt(3).deleteButton->onClick.Invoke();
    confirm->okButton->onClick.Invoke();
    Frame();
    // Dialogs are not cleared in this test, so a count of one also shows that the earlier deletion
    // raised none.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(Slots().back(), "Ghost");
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back(), "Failed to delete the character: " + dialogs[0]);
}

TEST_F(CharacterScreensTest, EnteringAWorldWhoseMapIsNotRunningShowsTheRefusalAndStays) {
    selection->Owner().SetActive(true);
    Frame();
    creation->Show();
    CreateNamed("Hero");
    OpenSelection();
    ASSERT_EQ(Slots(), std::vector<std::string>{"Hero"});
    SlotAt(0).selectButton->onClick.Invoke();
    Frame();
    // Unlike the deletion request, the body has nothing before the name: four letters, four bytes.
    EXPECT_EQ(Bodies(GameOpCodes::EnterMapRequest), std::vector<std::string>{"Hero"}) << "the bare UTF-8 name";
    EXPECT_EQ(dialogs, std::vector<std::string>{"Map not found"});
    EXPECT_EQ(logs.Messages("Logs", LogLevel::Error).back(), "Failed to enter the world: Map not found");
    EXPECT_TRUE(selection->IsVisible());
}

TEST_F(CharacterScreensTest, EachPlayerClassShowsItsOwnIconFromTheIconAtlas) {
    // Replaces the list after the server has started. The player classes are worked out from the
    // current value, keeping its order and leaving out the last three names.
    config->spawningTemplates = {"Warrior", "Archer", "Magician", "Slime", "Wolf", "Shopkeeper"};
    const std::vector<std::string> classes = config->GetPlayerClasses();
    ASSERT_EQ(classes, (std::vector<std::string>{"Warrior", "Archer", "Magician"}));
    std::vector<engine::SpriteRef> icons;
    for (const auto& className : classes) {
        const engine::SpriteRef icon = UICharacterSelection_AddOn::ClassIcon(className);
        ASSERT_NE(icon, nullptr) << className;
        EXPECT_EQ(icon->name, TemplatePlayerClasses::ClassIcon(className)) << className;
        EXPECT_NE(icon->imageFile.find("sprites/icons.png"), std::string::npos) << icon->imageFile;
        EXPECT_GT(icon->w, 0) << className;
        // Only x is compared, so the icons must sit in different columns of the atlas. Two icons
        // one above the other would fail here.
        for (const auto& other : icons) EXPECT_NE(other->x, icon->x) << className << " shares a cell";
        icons.push_back(icon);
    }
}

}  // namespace
}  // namespace zarvo::screenstest
