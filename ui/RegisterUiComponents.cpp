#include "ui/RegisterUiComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Slider.hpp"
#include "framework/logging/Logs.hpp"
#include "player/PlayerServices.hpp"
#include "replication/LayerPlayerCommands.hpp"
#include "ui/hud/UIBuffs.hpp"
#include "ui/hud/UICastBar.hpp"
#include "ui/hud/UICharacterInfo.hpp"
#include "ui/hud/UIExperienceBar.hpp"
#include "ui/hud/UIHealingPotion.hpp"
#include "ui/hud/UIHealthMana.hpp"
#include "ui/kit/ClientPlayerUi.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIKeepInScreen.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UITextCopyName.hpp"
#include "ui/kit/UIWindow.hpp"
#include "ui/title/RegisterTitleComponents.hpp"

namespace zarvo {

namespace {

// The fields every panel has: its root and its hot key by name.
template <class T>
engine::ComponentRegistry::Builder<T> Panel(const char* name) {
    auto b = engine::ComponentRegistry::Register<T>(name);
    b.Field("panel", &T::panel).template Field<std::string>("hotKey", [](T& t, const std::string& key) {
        UIPanel::KeyFromName(key, t.hotKey);
    });
    return b;
}

void RegisterHud() {
    Panel<UIHealthMana>("UIHealthMana")
        .Field("healthSlider", &UIHealthMana::healthSlider)
        .Field("healthStatus", &UIHealthMana::healthStatus)
        .Field("manaSlider", &UIHealthMana::manaSlider)
        .Field("manaStatus", &UIHealthMana::manaStatus);
    Panel<UIExperienceBar>("UIExperienceBar")
        .Field("slider", &UIExperienceBar::slider)
        .Field("statusText", &UIExperienceBar::statusText);
    Panel<UICastBar>("UICastBar")
        .Field("slider", &UICastBar::slider)
        .Field("skillNameText", &UICastBar::skillNameText)
        .Field("progressText", &UICastBar::progressText);
    Panel<UIBuffs>("UIBuffs").Field("slotTemplate", &UIBuffs::slotTemplate);
    engine::ComponentRegistry::Register<UIBuffSlot>("UIBuffSlot")
        .Field("image", &UIBuffSlot::image)
        .Field("tooltip", &UIBuffSlot::tooltip)
        .Field("slider", &UIBuffSlot::slider);
    Panel<UIHealingPotion>("UIHealingPotion")
        .Field("health_btn", &UIHealingPotion::health_btn)
        .Field("mana_btn", &UIHealingPotion::mana_btn);
    Panel<UICharacterInfo>("UICharacterInfo")
        .Field("damageText", &UICharacterInfo::damageText)
        .Field("defenseText", &UICharacterInfo::defenseText)
        .Field("healthText", &UICharacterInfo::healthText)
        .Field("manaText", &UICharacterInfo::manaText)
        .Field("fireAttackText", &UICharacterInfo::fireAttackText)
        .Field("iceAttackText", &UICharacterInfo::iceAttackText)
        .Field("lightningAttackText", &UICharacterInfo::lightningAttackText)
        .Field("poisonAttackText", &UICharacterInfo::poisonAttackText)
        .Field("fireRegText", &UICharacterInfo::fireRegText)
        .Field("iceRegText", &UICharacterInfo::iceRegText)
        .Field("lightningRegText", &UICharacterInfo::lightningRegText)
        .Field("poisonRegText", &UICharacterInfo::poisonRegText)
        .Field("critical", &UICharacterInfo::critical)
        .Field("blockchance", &UICharacterInfo::blockchance)
        .Field("speedText", &UICharacterInfo::speedText)
        .Field("booldstealText", &UICharacterInfo::booldstealText)
        .Field("golddropText", &UICharacterInfo::golddropText)
        .Field("levelText", &UICharacterInfo::levelText)
        .Field("currentExperienceText", &UICharacterInfo::currentExperienceText)
        .Field("maximumExperienceText", &UICharacterInfo::maximumExperienceText)
        .Field("skillExperienceText", &UICharacterInfo::skillExperienceText)
        .Field("strengthText", &UICharacterInfo::strengthText)
        .Field("intelligenceText", &UICharacterInfo::intelligenceText)
        .Field("strengthButton", &UICharacterInfo::strengthButton)
        .Field("intelligenceButton", &UICharacterInfo::intelligenceButton);
}

}  // namespace

void RegisterUiComponents() {
    RegisterHud();
    engine::ComponentRegistry::Register<UIPopup>("UIPopup")
        .Field("panel", &UIPopup::panel)
        .Field("messageText", &UIPopup::messageText)
        .Field("closeButton", &UIPopup::closeButton);
    engine::ComponentRegistry::Register<UIPopupDialog>("UIPopupDialog")
        .Field("panel", &UIPopupDialog::panel)
        .Field("messageText", &UIPopupDialog::messageText)
        .Field("okButton", &UIPopupDialog::okButton)
        .Field("cancelButton", &UIPopupDialog::cancelButton);
    engine::MethodRegistry::Register<UIPopupDialog>().Method("onOkButton", &UIPopupDialog::onOkButton);
    engine::ComponentRegistry::Register<UIDragAndDropable>("UIDragAndDropable")
        .Field<std::int32_t>("button",
                             [](UIDragAndDropable& d, std::int32_t b) {
                                 if (b >= 0 && b <= 2)
                                     d.button = b;
                                 else
                                     Logs::Warn("UIDragAndDropable button must be 0, 1 or 2; kept");
                             })
        .Field("dragImageTemplate", &UIDragAndDropable::dragImageTemplate)
        .Field("dragable", &UIDragAndDropable::dragable)
        .Field("dropable", &UIDragAndDropable::dropable);
    engine::ComponentRegistry::Register<UIShowToolTip>("UIShowToolTip")
        .Field("tooltipTemplate", &UIShowToolTip::tooltipTemplate)
        .Field("text", &UIShowToolTip::text);
    engine::MethodRegistry::Register<UIShowToolTip>().Method("CreateToolTip", &UIShowToolTip::CreateToolTip);
    engine::ComponentRegistry::Register<UIWindow>("UIWindow")
        .Field<std::int32_t>("onClose",
                             [](UIWindow& w, std::int32_t o) {
                                 if (o >= 0 && o <= 2)
                                     w.onClose = UIWindow::CloseOption(o);
                                 else
                                     Logs::Warn("UIWindow onClose must be 0, 1 or 2; kept");
                             })
        .Field("movable", &UIWindow::movable)
        .Field("window", &UIWindow::window)
        .Field("closeButton", &UIWindow::closeButton);
    engine::MethodRegistry::Register<UIWindow>().Method("OnClose", &UIWindow::OnClose);
    engine::ComponentRegistry::Register<UIKeepInScreen>("UIKeepInScreen");
    engine::ComponentRegistry::Register<UITextCopyName>("UITextCopyName").Field("source", &UITextCopyName::source);
    RegisterTitleComponents();
}

void InstallUi() {
    static ClientPlayerUi ui;
    static LayerPlayerCommands commands;
    PlayerServices::Current().ui = &ui;
    PlayerServices::Current().commands = &commands;
}

}  // namespace zarvo
