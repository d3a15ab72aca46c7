// The map scenes' HUD canvas as the content builds it: the template reads, every panel's
// references resolve, and a local player brings the bars, the character sheet (by its hot
// key and by the shortcut row) and the teleport list to life.
#include <gtest/gtest.h>

#include "engine/core/SceneReader.hpp"
#include "engine/widgets/TouchJoystick.hpp"
#include "tests/ui/UiTestSupport.hpp"
#include "ui/hud/UICharacterInfo.hpp"
#include "ui/hud/UIHealthMana.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIUtils.hpp"
#include "ui/overlay/InGameCanvas.hpp"
#include "ui/panels/UIShortcuts.hpp"
#include "ui/panels/UITeleport.hpp"
#include "world/Extensions.hpp"
#include "world/content/GameConfig.hpp"
#include "world/tables/csLanguageTrans.hpp"

namespace uitest {
namespace {

using namespace zarvo;
using engine::GameObject;

class HudTemplateTest : public UiTest {
protected:
    // The reader fills `error` when the template cannot be built, and the check prints it. The
    // default is the main HUD; the wiring test also passes the name of the joystick's template.
    GameObject& MakeHud(const std::string& name = "InGameHUD") {
        std::string error;
        GameObject* hud = engine::SceneReader::Instantiate(name, {}, error);
        EXPECT_NE(hud, nullptr) << error;
        return *hud;
    }
    // The search has to reach inactive objects too: the tests look up panels such as
    // CharacterInfoPanel while they are still hidden.
    static GameObject& Named(GameObject& root, std::string_view name) {
        GameObject* found = Extensions::FindRecursively(root, name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

// No frame runs and no player exists here, so what is checked is the references as they stand
// right after instantiation, not anything a later update could fill in.
TEST_F(HudTemplateTest, EveryPanelIsWired) {
    GameObject& hud = MakeHud();
    EXPECT_EQ(InGameUIHandler::Instance(), hud.GetComponent<InGameUIHandler>());
    ASSERT_NE(InGameUIHandler::Instance()->canvas, nullptr);
    // `true` takes in inactive objects, without which panels that start hidden would go unchecked.
    // The two types named below are exempt from needing a `panel` reference.
    for (auto* panel : engine::SceneManager::FindObjectsOfType<UIPanel>(true))
        if (panel->TypeName() != "UIBuffs" && panel->TypeName() != "UIAttack")
            EXPECT_NE(panel->panel, nullptr) << panel->TypeName();
    auto* bars = hud.GetComponentInChildren<UIHealthMana>(true);
    ASSERT_NE(bars, nullptr);
    EXPECT_TRUE(bars->healthSlider && bars->healthStatus && bars->manaSlider && bars->manaStatus);
    auto* shortcuts = hud.GetComponentInChildren<UIShortcuts>(true);
    ASSERT_NE(shortcuts, nullptr);
    // Each pair holds a pointer to a member, applied here to this instance, so a shortcut added to
    // Pairs() is covered without a change to the test.
    for (const auto& pair : UIShortcuts::Pairs()) EXPECT_NE(shortcuts->*pair.button, nullptr) << pair.name;
    EXPECT_NE(shortcuts->popupDialog, nullptr);
    auto* sheet = hud.GetComponentInChildren<UICharacterInfo>(true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->strengthButton && sheet->intelligenceButton && sheet->booldstealText);
    auto* dialog = hud.GetComponentInChildren<UIPopupDialog>(true);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->okButton && dialog->cancelButton && dialog->messageText);

    GameObject& joystick = MakeHud("InGameJoystick");
    EXPECT_EQ(InGameJoystickHandler::Instance(), joystick.GetComponent<InGameJoystickHandler>());
    auto* stick = joystick.GetComponentInChildren<engine::TouchJoystick>(true);
    ASSERT_NE(stick, nullptr);
    EXPECT_NE(stick->knob, nullptr);
}

TEST_F(HudTemplateTest, ALocalPlayerBringsThePanelsToLife) {
    auto& config = GameObject::Create("GameConfig").AddComponent<GameConfig>();
    // These two destinations are what the row count of 2 in the teleport list rests on.
    config.spawnmap = {{"마을", "Village", {0, 0, 0}, 1}, {"들판", "Field", {5, -3, 0}, 3}};
    GameObject& hud = MakeHud();
    // This frame must come before MakeLocalPlayer(), since it shows that the bars stay hidden
    // while there is no local player.
    Frame();
    EXPECT_FALSE(Named(hud, "HealthManaPanel").ActiveSelf()) << "no player yet";
    Player& me = MakeLocalPlayer();
    me.setLevel(2);
    Frame();
    EXPECT_TRUE(Named(hud, "HealthManaPanel").ActiveSelf());
    EXPECT_EQ(Named(hud, "ExperienceStatus").GetComponent<engine::Label>()->text, "Lv.2 (0.00%)");
    EXPECT_TRUE(Named(hud, "ShortcutsPanel").ActiveSelf());

    // The hot key, the shortcut and the close button all act on one active flag, so each step
    // starts from the state the last one left: hidden, T shows it, the shortcut hides it, the
    // shortcut shows it again, the close button hides it.
    GameObject& sheet = Named(hud, "CharacterInfoPanel");
    EXPECT_FALSE(sheet.ActiveSelf());
    Key(engine::Key::T);
    EXPECT_TRUE(sheet.ActiveSelf());
    EXPECT_EQ(Named(hud, "levelText").GetComponent<engine::Label>()->text, "2");
    Click(Named(hud, "characterInfoShortcut"));
    EXPECT_FALSE(sheet.ActiveSelf()) << "the shortcut flips the sheet back";
    Click(Named(hud, "characterInfoShortcut"));
    Frame();
    Click(Named(hud, "CharacterInfoPanelClose"));
    EXPECT_FALSE(sheet.ActiveSelf()) << "the title bar's close button hides it";

    Click(Named(hud, "teleportMapShortcut"));
    Frame();
    GameObject& list = Named(hud, "TeleportContent");
    // An assertion rather than an expectation, because the click on Child(0) below needs the row
    // to exist.
    ASSERT_EQ(list.ChildCount(), 2u);
    EXPECT_EQ(Named(hud, "TeleportTitle").GetComponent<engine::Label>()->text, "Teleport(0)");
    Click(list.Child(0));
    auto* popup = hud.GetComponentInChildren<UIPopup>(true);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->IsShown());
    // The expected text is looked up by its key, so rewording the translation does not break the
    // test.
    EXPECT_EQ(popup->messageText->text, csLanguageTrans::Shared().GetTransLang("TELEPORT_ERROR"));
    Click(Named(hud, "PopupClose"));
    EXPECT_FALSE(popup->IsShown());
}

}  // namespace
}  // namespace uitest
