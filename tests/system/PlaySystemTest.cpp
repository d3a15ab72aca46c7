// A person's play through the real processes: the master with its spawner and both map
// servers, as ./run.sh starts them (on ports chosen now), and the real client in a window
// driven by a UI script. Each step is judged by what the client showed (the texts and
// buttons of its screenshots, and their pixels against reference images) and, at the end,
// by the master's database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/system/PlayWorldFixture.hpp"

namespace systemtest {
namespace {

// The player's account and character.
constexpr const char* kUser = "hero42";
constexpr const char* kPassword = "secret99";
constexpr const char* kCharacter = "용사단";
// What a slain Slime leaves on the ground here, and what stays on its body.
constexpr const char* kDrop = "슬라임 젤리";
constexpr const char* kBodyLoot = "마나 물약";
constexpr int kBodyGold = 7;

// Title, registration, log-in, character creation and the character list; then the world:
// the village, the walk through the portal to the field, a monster targeted and slain, the
// walk onto what it dropped (a click on the drop's name: the ground there), the loot window
// over its body (two clicks on the body target it and walk into reach, and the HUD's loot
// button opens it; a second press, as a person gives one, once the target has reached
// the server and come back) taking the gold and the item, the panels of the shortcut row and the hot key, and the
// quit confirmation, which ends the client.
const std::string kScript = std::string(R"(
until "버전 1.0" 60
frames 2
shot title
until "Connected" 30
until @RegisterButton 30
click @RegisterButton
until @RegisterUi 10
click @RegisterUi/Username
text ")") + kUser + R"("
click @RegisterUi/Password
text ")" + kPassword + R"("
click @RegisterUi/RepeatPassword
text ")" + kPassword + R"("
click @RegisterUi/Email
text "hero42@example.test"
frames 2
shot register
click @RegisterUi/Button
until "Registration successful!" 30
frames 2
shot registered
click @DialogButton3
click @QuickAuthUi/LoginButton
until @LoginUi 10
click @LoginUi/Username
text ")" + kUser + R"("
click @LoginUi/Password
text ")" + kPassword + R"("
move 20 700
frames 2
shot login
click @LoginUi/Button
until "캐릭터 선택" 30
move 20 700
frames 5
shot selection-empty
click @CharacterCreateButton
until @CreationPanel 10
click @CharacterName
text ")" + kCharacter + R"("
move 20 700
frames 2
shot creation
click @CreateCharacterButton
until @SelectionContent/SelectButton 30
move 20 700
frames 10
shot selection
click @SelectionContent/SelectButton
until @LoadingText 30
shot loading
until "150 / 150" 60
until "Village" 30
move 20 700
frames 10
shot village
key down d
until "Field" 60
key up d
until "150 / 150" 60
wait 1
key down d
wait 1.5
key up d
click @inventoryShortcut
until @InventoryPanel 5
click @InventoryContent/0
until @InventoryDetailPanel 5
click @InventoryEquipButton
until not @InventoryDetailPanel 5
click @InventoryPanelClose
until not @InventoryPanel 5
key press Tab
until @TargetPanel 10
frames 2
shot target
click @Slime
until not @TargetPanel 60
until @DropMaterial 10
wait 1.5
shot slain
click @DropMaterial/txtOveray
until not @DropMaterial 10
click @Slime
wait 1.5
click @Slime
wait 2
click @LootButton
wait 1
click @LootButton
until @LootPanel 10
until @LootContent/0
move 20 700
frames 3
shot loot
click @LootGoldButton
until not @LootGoldSlot 10
click @LootContent/0
until not @LootPanel 10
click @inventoryShortcut
until @InventoryPanel 5
frames 2
shot looted
click @InventoryPanelClose
until not @InventoryPanel 5
click @characterInfoShortcut
until @CharacterInfoPanel 5
frames 2
shot info
key press t
until not @CharacterInfoPanel 5
click @teleportMapShortcut
until @TeleportPanel 5
frames 2
shot teleport
click @TeleportPanelClose
until not @TeleportPanel 5
click @QuitButton
until "게임을 종료하시겠습니까?" 5
frames 2
shot quit
click @DialogOk
wait 30
)";

class PlaySystemTest : public PlayWorldTest {
protected:
    // The content as it ships, except that a slain Slime's loot is certain (its gold and
    // drops are rolled): the play is the same on every run.
    void BeforeServersStart() override {
        ASSERT_NO_FATAL_FAILURE(MakeSlimeLootCertain(UseContentCopy() / "templates" / "objects" / "Slime.json"));
    }
    // The Slime template's loot becomes 7 gold that never falls as a coin, the jelly and a
    // mana potion, both at certainty; with no ground template for a mana potion, the potion
    // stays on the body with the gold, where the loot window takes them.
    static void MakeSlimeLootCertain(const std::filesystem::path& file) {
        std::string text;
        {
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const auto replace = [&](const std::string& first, const std::string& end, const std::string& with) {
            const std::size_t from = text.find(first);
            const std::size_t to = text.find(end, from);
            ASSERT_NE(from, std::string::npos) << file << ": " << first;
            ASSERT_NE(to, std::string::npos) << file << ": " << end;
            text.replace(from, to - from, with);
        };
        const std::string gold = std::to_string(kBodyGold);
        ASSERT_NO_FATAL_FAILURE(replace(R"("lootGoldMin")", R"("deathTime")",
                                        R"("lootGoldMin": )" + gold + R"(, "lootGoldMax": )" + gold +
                                            R"(, "goldDropChance": 0, "dropChanceItems": [")" + kDrop + R"(", ")" +
                                            kBodyLoot + R"("], "dropChanceProbabilities": [1, 1], )"));
        ASSERT_NO_FATAL_FAILURE(replace(R"("templateManaPotion")", R"("damagePopupTemplate")",
                                        R"("templateManaPotion": "", )"));
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }

    // The screenshot `shot` matches the reference image `reference`.
    static void ExpectLooksLike(const WindowClient& client, const std::string& shot, const std::string& reference) {
        const auto image = client.Shot(shot);
        ASSERT_EQ(image.width, 1280) << shot;
        ASSERT_EQ(image.height, 720) << shot;
        const int off = DifferingPixels(image, reference);
        EXPECT_GE(off, 0) << "tests/system/reference/" << reference << ".png is missing";
        EXPECT_LE(off, AllowedDifference(image)) << shot << " differs from tests/system/reference/" << reference << ".png";
    }
    // A pixel of the experience bar's golden fill.
    static bool Golden(const engine::Screenshot& shot, int x, int y) {
        if (x >= shot.width || y >= shot.height) return false;
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return shot.rgba[i] > 180 && shot.rgba[i + 1] > 140 && shot.rgba[i + 2] < 90;
    }
    // A pixel of the slime jelly's green.
    static bool Greenish(const engine::Screenshot& shot, int x, int y) {
        if (x >= shot.width || y >= shot.height) return false;
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return shot.rgba[i + 1] > 180 && shot.rgba[i] < 170 && shot.rgba[i + 2] < 190;
    }
    // A pixel of a bar's red fill.
    static bool Reddish(const engine::Screenshot& shot, int x, int y) {
        if (x >= shot.width || y >= shot.height) return false;
        const std::size_t i = (static_cast<std::size_t>(y) * shot.width + x) * 4;
        return shot.rgba[i] > 150 && shot.rgba[i + 1] < 90 && shot.rgba[i + 2] < 90;
    }

};

TEST_F(PlaySystemTest, FromTheTitleIntoTheWorldAndOut) {
    WindowClient client(kScript, ClientArgs());
    ASSERT_EQ(Finish(client.Process()), 0) << client.Output();
    const auto quitAt = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Output().find("UI script finished"), std::string::npos) << "the quit button ended the client";
    EXPECT_EQ(ErrorLines(client.Output()), "") << client.Output();

    // The title, then the registration form filled in, its password hidden.
    ExpectLooksLike(client, "title", "title");
    const std::string form = client.Shown("register");
    EXPECT_TRUE(Shows(form, std::string("ScreensCanvas/AuthUi/RegisterUi/UsernameBox/Username\tinput\t") + kUser)) << form;
    EXPECT_TRUE(Shows(form, "ScreensCanvas/AuthUi/RegisterUi/PasswordBox/Password\tinput\t********")) << form;
    EXPECT_EQ(form.find(kPassword), std::string::npos) << "the password never shows";
    EXPECT_TRUE(Shows(client.Shown("registered"), "ScreensCanvas/KelUi/DialogBox/DialogText\tlabel\tRegistration successful!"));

    // The log-in form with the new account, then the empty character list.
    const std::string login = client.Shown("login");
    EXPECT_TRUE(Shows(login, std::string("ScreensCanvas/AuthUi/LoginUi/UsernameBox/Username\tinput\t") + kUser)) << login;
    EXPECT_TRUE(Shows(login, "ScreensCanvas/AuthUi/ConnectionStatus/ConnectionStatusText\tlabel\tConnected")) << login;
    ExpectLooksLike(client, "login", "login");
    const std::string empty = client.Shown("selection-empty");
    EXPECT_TRUE(Shows(empty, "ScreensCanvas/CharacterSelectionUi/SelectionPanel/SelectionTitle\tlabel\t캐릭터 선택"));
    EXPECT_EQ(empty.find("UICharacterSelectionSlot/NameText"), std::string::npos) << "no character yet: " << empty;
    EXPECT_EQ(empty.find("LoginUi"), std::string::npos) << "the account screens are gone: " << empty;

    // The creation form, then the list holding the new character.
    ExpectLooksLike(client, "creation", "character-creation");
    const std::string list = client.Shown("selection");
    EXPECT_TRUE(Shows(list, std::string("ScreensCanvas/CharacterSelectionUi/SelectionPanel/SelectionContent/"
                                        "UICharacterSelectionSlot/NameText\tlabel\t") +
                                kCharacter))
        << list;
    ExpectLooksLike(client, "selection", "character-selection");

    // The loading screen (its bar moves from run to run), then the village with the HUD.
    EXPECT_TRUE(Shows(client.Shown("loading"), "LoadingCanvas/LoadingText\tlabel\t로딩 중..."));
    const auto loading = client.Shot("loading");
    ASSERT_EQ(loading.width, 1280);
    const int loadingOff = DifferingPixels(loading, "loading", {{300, 450, 680, 60}});
    EXPECT_GE(loadingOff, 0) << "tests/system/reference/loading.png is missing";
    EXPECT_LE(loadingOff, AllowedDifference(loading)) << "differs from tests/system/reference/loading.png";
    const std::string village = client.Shown("village");
    for (const char* line : {"InGameHUD/HealthMana/HealthManaPanel/HealthStatus\tlabel\t150 / 150",
                             "InGameHUD/HealthMana/HealthManaPanel/ManaStatus\tlabel\t40 / 40",
                             "InGameHUD/Experience/ExperiencePanel/ExperienceStatus\tlabel\tLv.1 (0.00%)",
                             "InGameHUD/Minimap/MinimapPanel/MinimapScene\tlabel\tVillage"})
        EXPECT_TRUE(Shows(village, line)) << line << "\n" << village;
    EXPECT_EQ(village.find("ScreensCanvas"), std::string::npos) << "the account and character screens are gone";
    const auto hud = client.Shot("village");
    ASSERT_EQ(hud.width, 1280);
    EXPECT_TRUE(Reddish(hud, 100, 29)) << "the health bar is full";
    EXPECT_TRUE(Reddish(hud, 290, 29));
    // The HUD's parts against the reference; the world around them lives its own life.
    const int hudOff = DifferingPixels(hud, "hud", {},
                                       {{10, 10, 300, 66},      // health and mana
                                        {1070, 10, 200, 234},   // minimap and map name
                                        {290, 654, 700, 40},    // shortcut row
                                        {1060, 520, 210, 170},  // potions and attack
                                        {0, 700, 1280, 20}});   // experience
    EXPECT_GE(hudOff, 0) << "tests/system/reference/hud.png is missing";
    EXPECT_LE(hudOff, AllowedDifference(hud) / 4) << "the HUD differs from tests/system/reference/hud.png";

    // Through the portal to the field, where Tab targets the nearest monster.
    const std::string target = client.Shown("target");
    EXPECT_TRUE(Shows(target, "InGameHUD/Minimap/MinimapPanel/MinimapScene\tlabel\tField")) << target;
    EXPECT_TRUE(Shows(target, "InGameHUD/Target/TargetPanel/TargetName\tlabel\tSlime")) << target;
    EXPECT_TRUE(Reddish(client.Shot("target"), 500, 48)) << "the target panel's health bar";
    // With the sword from the inventory equipped, clicking the targeted Slime walks the
    // player into reach, and the blows go on until it dies: the target panel goes, the
    // experience bar fills, and what it dropped lies there under its name.
    const std::string slain = client.Shown("slain");
    EXPECT_EQ(slain.find("TargetPanel"), std::string::npos) << slain;
    EXPECT_TRUE(Shows(slain, "InGameHUD/Experience/ExperiencePanel/ExperienceStatus\tlabel\tLv.2 (3.33%)")) << slain;
    EXPECT_FALSE(Golden(hud, 20, 710)) << "no experience in the village";
    EXPECT_TRUE(Golden(client.Shot("slain"), 20, 710)) << "the experience bar's fill";
    EXPECT_NE(slain.find(std::string("DropMaterial/txtOveray\tworld\t") + kDrop + "\t"), std::string::npos) << slain;
    // Walking onto it picked it up: the inventory shows the jelly's icon in the first slot
    // (the sword's, which left it for the equipment).
    EXPECT_TRUE(Shows(client.Shown("looted"), "InGameHUD/Inventory/InventoryWindows/InventoryPanel/InventoryContent/0\tbutton\ton"));
    EXPECT_TRUE(Greenish(client.Shot("looted"), 738, 193)) << "the jelly's icon";
    // The loot window over the body: its gold and the potion that found no way to the
    // ground, against the reference over the window's own area.
    const std::string loot = client.Shown("loot");
    EXPECT_TRUE(Shows(loot, "InGameHUD/Loot/LootPanel/LootGoldSlot/LootGold\tlabel\t" + std::to_string(kBodyGold))) << loot;
    EXPECT_TRUE(Shows(loot, std::string("InGameHUD/Loot/LootPanel/LootContent/0/ItemName\tlabel\t") + kBodyLoot)) << loot;
    EXPECT_EQ(loot.find("LootContent/1/"), std::string::npos) << "the jelly went to the ground: " << loot;
    const auto lootShot = client.Shot("loot");
    ASSERT_EQ(lootShot.width, 1280);
    const int lootOff = DifferingPixels(lootShot, "loot", {}, {{490, 140, 300, 330}});
    EXPECT_GE(lootOff, 0) << "tests/system/reference/loot.png is missing";
    EXPECT_LE(lootOff, 300 * 330 / 500) << "the loot window differs from tests/system/reference/loot.png";

    // The shortcut row's panels and the quit confirmation.
    const std::string info = client.Shown("info");
    // (The kill took the character to level 2.)
    EXPECT_TRUE(Shows(info, "InGameHUD/CharacterInfo/CharacterInfoPanel/healthText\tlabel\t170")) << info;
    EXPECT_TRUE(Shows(info, "InGameHUD/CharacterInfo/CharacterInfoPanel/manaText\tlabel\t45")) << info;
    const std::string teleport = client.Shown("teleport");
    EXPECT_TRUE(Shows(teleport, "InGameHUD/Teleport/TeleportPanel/TeleportTitle\tlabel\tTeleport(0)")) << teleport;
    EXPECT_EQ(teleport.find("CharacterInfoPanel"), std::string::npos) << "T closed the character information";
    EXPECT_TRUE(Shows(client.Shown("quit"), "InGameHUD/Dialog/DialogPanel/DialogMessage\tlabel\t게임을 종료하시겠습니까?"));

    // The master's database. Each map server saves the character when the client leaves
    // it: the village's at the portal, the field's at the quit, whose disconnect reaches
    // it at once (not at the connection's time-out): the character is offline soon after.
    const std::string online = std::string("SELECT online FROM characters WHERE name = '") + kCharacter + "'";
    while (Query(online) != "" && std::chrono::steady_clock::now() < quitAt + std::chrono::seconds(3))
        std::this_thread::yield();
    EXPECT_EQ(Query(online), "") << "saved offline within 3 s of the quit";
    // The account, and the character saved on the field with the drop it walked onto.
    EXPECT_EQ(Query(std::string("SELECT name FROM accounts WHERE name = '") + kUser + "'"), kUser);
    EXPECT_EQ(Query(std::string("SELECT account FROM characters WHERE name = '") + kCharacter + "'"), kUser);
    EXPECT_EQ(Query(std::string("SELECT name FROM character_map WHERE character = '") + kCharacter + "'"), "Field");
    EXPECT_EQ(Query(std::string("SELECT SUM(amount) FROM character_inventory WHERE character = '") + kCharacter +
                    "' AND name = '" + kDrop + "'"),
              "1");
    EXPECT_EQ(Query(std::string("SELECT SUM(amount) FROM character_inventory WHERE character = '") + kCharacter +
                    "' AND name = '" + kBodyLoot + "'"),
              "1")
        << "taken from the body";
    EXPECT_EQ(Query(std::string("SELECT gold FROM characters WHERE name = '") + kCharacter + "'"),
              std::to_string(kBodyGold))
        << "taken from the body";
    // The master's orderly end stops the map servers.
    master_->Signal(SIGTERM);
    EXPECT_EQ(master_->WaitForExit(), 0);
}

}  // namespace
}  // namespace systemtest
