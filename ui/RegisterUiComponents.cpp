/*
 * Enters the UI's component types into the registry under their names, together with the fields
 * that can be set by name, and lists the methods that can be called by name. RegisterUiComponents
 * runs the groups in turn, and most entries go through Panel or a macro that takes the field names
 * from the members. Renaming such a member therefore also changes the name that stored data must
 * use. Where a stored value does not have the member's own form, a small setter converts or checks
 * it. InstallUi is a separate step that connects the player code to the UI.
 */
#include "ui/RegisterUiComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/reflect/FieldTable.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/render/Camera.hpp"
#include "engine/widgets/Button.hpp"
#include "engine/widgets/Canvas.hpp"
#include "engine/widgets/Image.hpp"
#include "engine/widgets/InputField.hpp"
#include "engine/widgets/Label.hpp"
#include "engine/widgets/Slider.hpp"
#include "engine/widgets/Toggle.hpp"
#include "framework/logging/Logs.hpp"
#include "player/PlayerServices.hpp"
#include "ui/ClientPlayerUi.hpp"
#include "ui/chat/UIChat.hpp"
#include "ui/chat/UIChat_AddOn.hpp"
#include "ui/hud/UIAttack.hpp"
#include "ui/hud/UIBuffs.hpp"
#include "ui/hud/UICastBar.hpp"
#include "ui/hud/UICharacterInfo.hpp"
#include "ui/hud/UIExperienceBar.hpp"
#include "ui/hud/UIHealingPotion.hpp"
#include "ui/hud/UIHealthMana.hpp"
#include "ui/items/UIEquipment.hpp"
#include "ui/items/UIInventory.hpp"
#include "ui/items/UILoot.hpp"
#include "ui/items/UISkills.hpp"
#include "ui/kit/UIDragAndDropable.hpp"
#include "ui/kit/UIKeepInScreen.hpp"
#include "ui/kit/UIPopup.hpp"
#include "ui/kit/UIPopupDialog.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UITextCopyName.hpp"
#include "ui/kit/UIWindow.hpp"
#include "ui/mall/InAppPurchaser.hpp"
#include "ui/mall/UIIAPProduct.hpp"
#include "ui/mall/UIItemMall.hpp"
#include "ui/npc/UICrafting.hpp"
#include "ui/npc/UINpcDialogue.hpp"
#include "ui/npc/UINpcPetRevive.hpp"
#include "ui/npc/UINpcTrading.hpp"
#include "ui/npc/UIQuests.hpp"
#include "ui/overlay/GUIConsole.hpp"
#include "ui/overlay/InGameCanvas.hpp"
#include "ui/overlay/csMapname.hpp"
#include "ui/panels/MinimapView.hpp"
#include "ui/panels/UIMinimap.hpp"
#include "ui/panels/UIPetStatus.hpp"
#include "ui/panels/UIRespawn.hpp"
#include "ui/panels/UIShortcuts.hpp"
#include "ui/panels/UITarget.hpp"
#include "ui/panels/UITeleport.hpp"
#include "ui/social/UIGuild.hpp"
#include "ui/social/UIParty.hpp"
#include "ui/social/UIPlayerTrading.hpp"
#include "ui/title/RegisterTitleComponents.hpp"

namespace zarvo {

namespace {

// The fields every panel has: its root and its hot key by name.
template <class T>
engine::ComponentRegistry::Builder<T> Panel(const char* name) {
    // T must have the members panel and hotKey. The root is bound straight to its member, while
    // the hot key is given as text and turned into a key by KeyFromName, so it needs a setter.
    auto b = engine::ComponentRegistry::Register<T>(name);
    // The word template is required because the builder's type depends on T; without it the
    // compiler would read the < after Field as a comparison.
    b.Field("panel", &T::panel).template Field<std::string>("hotKey", [](T& t, const std::string& key) {
        UIPanel::KeyFromName(key, t.hotKey);
    });
    // The builder is returned so that the caller's own fields can be chained on after these two.
    return b;
}

// A panel's table: its root and hot key, then the listed members under their own names.
#define ZARVO_UI_PANEL(T, ...) Panel<T>(#T) ZARVO_FIELDS(T, __VA_ARGS__)

// A chat window: its input, send button, the history's parts and bound.
template <class T>
void ChatWindow(const char* name) {
    // The name is a parameter because ZARVO_UI_PANEL would turn its argument into text: inside
    // this template that gives "T" and not the class's name.
    Panel<T>(name) ZARVO_FIELDS(T, messageInput, sendButton, content, scrollRect, textTemplate, keepHistory);
}

// A request pop-up: its root, the asker's name and the two answers.
template <class T>
void Request(const char* name) {
    // Takes the name as a parameter for the same reason as ChatWindow. A type used here must have
    // all three members under exactly these names.
    Panel<T>(name) ZARVO_FIELDS(T, nameText, acceptButton, declineButton);
}

void RegisterHud() {
    ZARVO_UI_PANEL(UIHealthMana, healthSlider, healthStatus, manaSlider, manaStatus);
    ZARVO_UI_PANEL(UIExperienceBar, slider, statusText);
    ZARVO_UI_PANEL(UICastBar, slider, skillNameText, progressText);
    ZARVO_UI_PANEL(UIBuffs, slotTemplate);
    // Slots are registered without Panel, so they have no root or hot key field. The same split
    // between windows and their slots runs through all the groups below.
    ZARVO_COMPONENT(UIBuffSlot, image, tooltip, slider);
    ZARVO_UI_PANEL(UIHealingPotion, health_btn, mana_btn);
    ZARVO_UI_PANEL(UICharacterInfo, damageText, defenseText, healthText, manaText, fireAttackText, iceAttackText,
                   lightningAttackText, poisonAttackText, fireRegText, iceRegText, lightningRegText, poisonRegText,
                   critical, blockchance, speedText, booldstealText, golddropText, levelText, currentExperienceText,
                   maximumExperienceText, skillExperienceText, strengthText, intelligenceText, strengthButton,
                   intelligenceButton);
    ZARVO_UI_PANEL(UIAttack, btn);
}

void RegisterPanels() {
    ZARVO_UI_PANEL(UITarget, healthSlider, nameText, tradeButton, guildInviteButton, partyInviteButton);
    ZARVO_UI_PANEL(UIPetStatus, healthSlider, experienceSlider, nameText, levelText, autoAttackButton,
                   defendOwnerButton, unsummonButton);
    ZARVO_UI_PANEL(UIRespawn, button);
    // Methods live in a registry of their own. A field table does not make a method callable by
    // name, so each one that is needed gets a line like this.
    engine::MethodRegistry::Register<UIRespawn>().Method("ResetForceHide", &UIRespawn::ResetForceHide);
    // The builder is kept in a variable here because the loop below goes on adding fields to it.
    auto shortcuts = ZARVO_UI_PANEL(UIShortcuts, quitButton, popupDialog);
    // Each pair adds two fields whose names are put together at run time: a pair called "guild"
    // would give "guildButton" and "guildPanel". The table in UIShortcuts is the one place to
    // extend for a new shortcut, and changing a pair's name changes both field names.
    for (const UIShortcuts::Pair& pair : UIShortcuts::Pairs())
        shortcuts.Field(std::string(pair.name) + "Button", pair.button)
            .Field(std::string(pair.name) + "Panel", pair.window);
    ZARVO_UI_PANEL(UIMinimap, zoomMin, zoomMax, zoomStepSize, sceneText, plusButton, minusButton, minimapCamera);
    ZARVO_COMPONENT(MinimapView, minimapCamera, dotSize);
    ZARVO_UI_PANEL(UITeleport, slotTemplate, content, uiPopup, title);
    ZARVO_COMPONENT(UITeleportSlot, button);
}

void RegisterItems() {
    ZARVO_COMPONENT(UIInventorySlot, tooltip, button, dragAndDropable, image, amountOverlay, amountText,
                    kanghwaOverlay, kanghwaText, jinhwaOverlay, jinhwaText);
    // These names are the members' own spelling, with capitals and underscores mixed. Tidying them
    // up in the class would change the names that data has to use.
    ZARVO_COMPONENT(UIInventoryDetailItemInfo, ItemInfoObj, OptionInfoObj, amountObj, closeBtn, equipmentBtn, sellBtn,
                    dropBtn, text_name, text_sellPrice, text_amount, text_nJinhwa, text_reqLevel, text_kanghwa,
                    text_opt1, text_opt2, text_opt3, text_opt4, item_image, detail_slotTemplate, listItem_content);
    ZARVO_UI_PANEL(UIRingSideSelect, leftBtn, rightBtn);
    ZARVO_UI_PANEL(UIInventory, slotTemplate, content, goldText, trash, trashImage, trashOverlay, trashAmountText,
                   detailInfoPanel);
}

void RegisterSocial() {
    // The three request pop-ups (trade, party and guild) share one field set through Request, so a
    // change there reaches all of them.
    Request<UIPlayerTradeRequest>("UIPlayerTradeRequest");
    ZARVO_UI_PANEL(UIPlayerTrading, slotTemplate, otherContent, otherStatusText, otherGoldInput, myContent,
                   myStatusText, myGoldInput, lockButton, acceptButton, cancelButton, inventoryPanel);
    ZARVO_COMPONENT(UIPlayerTradingSlot, tooltip, dragAndDropable, image, amountOverlay, amountText);
    // Both chat windows get the same fields but are separate types under separate names, so each
    // keeps its own values.
    ChatWindow<UIChat>("UIChat");
    ChatWindow<UIChat_AddOn>("UIChat_AddOn");
    ZARVO_UI_PANEL(UIParty, currentCapacityText, maximumCapacityText, slotTemplate, memberContent,
                   experienceShareToggle, goldShareToggle);
    ZARVO_COMPONENT(UIPartyMemberSlot, icon, nameText, masterIndicatorImage, levelText, guildText, actionButton,
                    healthSlider, manaSlider);
    ZARVO_UI_PANEL(UIPartyHUD, slotTemplate, memberContent, alphaCurve);
    ZARVO_COMPONENT(UIPartyHUDMemberSlot, backgroundButton, icon, nameText, masterIndicatorImage, healthSlider,
                    healthDistanceImage, manaSlider, manaDistanceImage);
    Request<UIPartyInvite>("UIPartyInvite");
    Request<UIGuildInvite>("UIGuildInvite");
    // The two colours are given as three numbers, while the members have four components. The
    // setters copy the three and put 1 in the fourth: (0.5, 1, 0) becomes (0.5, 1, 0, 1). Binding
    // the members directly would not fit a three-number value.
    ZARVO_UI_PANEL(UIGuild, nameText, masterText, currentCapacityText, maximumCapacityText, noticeInput,
                   noticeEditButton, noticeSetButton, slotTemplate, memberContent, leaveButton)
        .Field<engine::Vector3>("onlineColor", [](UIGuild& g, engine::Vector3 c) { g.onlineColor = {c.x, c.y, c.z, 1}; })
        .Field<engine::Vector3>("offlineColor",
                                [](UIGuild& g, engine::Vector3 c) { g.offlineColor = {c.x, c.y, c.z, 1}; });
    ZARVO_COMPONENT(UIGuildMemberSlot, onlineStatusImage, nameText, levelText, rankText, promoteButton, demoteButton,
                    kickButton);
    // This NPC window is registered with the guild's other windows and not in RegisterNpc.
    ZARVO_UI_PANEL(UINpcGuildManagement, createPriceText, createNameInput, createButton, terminateButton);
}

void RegisterEquipment() {
    ZARVO_COMPONENT(UIEquipmentSlot, tooltip, button, dragAndDropable, image, categoryOverlay, categoryText,
                    kanghwaOverlay, kanghwaText, jinhwaOverlay, jinhwaText);
    // Registered as a plain component although it has a close button and two inner panels, so it
    // gets neither the panel nor the hotKey field.
    ZARVO_COMPONENT(EquipmentDetailInfo, text_name, text_nJinhwa, text_reqLevel, text_kanghwa, text_opt1, text_opt2,
                    text_opt3, text_opt4, text_reqKanghwaStone, text_reqKanghwaGold, text_reqMaterial1_amount,
                    text_reqMaterial2_amount, item_image, img_reqMaterial1, img_reqMaterial2, kanghwaBtn, jinhwaBtn,
                    closeBtn, KanghwaPanel, JinhwaPanel, detail_slotTemplate, listItem_content);
    ZARVO_UI_PANEL(UIEquipment, slotTemplate, content, detailInfoPanel, sprList, uiPopup);
}

// Covers the quest and crafting windows as well as those that open at an NPC. Quest texts appear
// in two slot types: the one for the NPC's list also has an action button.
void RegisterNpc() {
    ZARVO_UI_PANEL(UIQuests, content, slotTemplate);
    ZARVO_COMPONENT(UIQuestSlot, descriptionText);
    ZARVO_UI_PANEL(UIQuestStatus, questStatus);
    ZARVO_UI_PANEL(UINpcQuests, slotTemplate, content);
    ZARVO_COMPONENT(UINpcQuestSlot, descriptionText, actionButton);
    ZARVO_UI_PANEL(UICrafting, ingredientSlotTemplate, ingredientContent, resultSlotImage, resultSlotToolTip,
                   craftButton);
    ZARVO_COMPONENT(UICraftingIngredientSlot, tooltip, dragAndDropable, image);
    ZARVO_UI_PANEL(UINpcDialogue, welcomeText, tradingButton, teleportButton, questsButton, guildButton,
                   petReviveButton, npcTradingPanel, npcQuestPanel, npcGuildPanel, npcPetRevivePanel, inventoryPanel);
    // Makes Show callable by name. ClientPlayerUi::ShowNpcDialogue calls the same method directly,
    // so a change to it affects both ways of opening the dialogue.
    engine::MethodRegistry::Register<UINpcDialogue>().Method("Show", &UINpcDialogue::Show);
    ZARVO_UI_PANEL(UINpcTrading, slotTemplate, content, buySlot, buySlotImage, buyAmountInput, buyCostsText,
                   buyButton, sellSlot, sellSlotImage, sellAmountInput, sellCostsText, sellButton, detailInfoPanel);
    ZARVO_COMPONENT(UINpcTradingSlot, tooltip, button, image);
    ZARVO_UI_PANEL(UINpcPetRevive, itemSlot, itemSlotImage, costsText, reviveButton);
}

// The skill list and the skill bar have different slot types. The list's slot has the upgrade and
// register buttons, while the bar's has the amount and hot key texts.
void RegisterSkills() {
    ZARVO_COMPONENT(UISkillSlot, dragAndDropable, image, button, cooldownOverlay, cooldownText, cooldownCircle,
                    descriptionText, upgradeButton, registerButton);
    ZARVO_COMPONENT(UISkillbarSlot, tooltip, dragAndDropable, image, button, cooldownOverlay, cooldownText,
                    cooldownCircle, amountOverlay, amountText, hotkeyText);
    ZARVO_UI_PANEL(UISkills, slotTemplate, content, skillExperienceText);
    ZARVO_UI_PANEL(UISkillbar, slotTemplate, content);
}

void RegisterLoot() {
    ZARVO_COMPONENT(UILootSlot, button, tooltip, dragAndDropable, image, nameText, amountOverlay, amountText);
    ZARVO_UI_PANEL(UILoot, goldSlot, goldText, itemSlotTemplate, content, lootButton);
    // Show is entered by name here too, next to the panel's fields.
    engine::MethodRegistry::Register<UILoot>().Method("Show", &UILoot::Show);
}

void RegisterOverlay() {
    ZARVO_UI_PANEL(csMapname, maptext);
    // Written out by hand because the field name differs from the member: data sets
    // inGameUICanvas, the class calls it canvas. The macro would have used the member's name. The
    // joystick handler below is registered this way for the same reason.
    engine::ComponentRegistry::Register<InGameUIHandler>("InGameUIHandler")
        .Field("inGameUICanvas", &InGameUIHandler::canvas);
    engine::ComponentRegistry::Register<InGameJoystickHandler>("InGameJoystickHandler")
        .Field("inGameJoystickCanvas", &InGameJoystickHandler::canvas);
    ZARVO_COMPONENT(GUIConsole, height, developmentBuild);
}

}  // namespace

// Stands outside the unnamed namespace, so other source files can link to it, which they cannot do
// with the groups above. RegisterUiComponents calls it as well.
void RegisterMall() {
    ZARVO_COMPONENT(InAppPurchaser, uiproductids);
    ZARVO_COMPONENT(UIIAPProduct, m_ProductID);
    // With no members listed, the entry has just the root and the hot key that Panel adds.
    ZARVO_UI_PANEL(UIItemMall);
}

// The group functions in the unnamed namespace are reached from here alone, so a new one has no
// effect until it is called in this list. The general components follow the groups, and the title
// screen's registration comes last.
void RegisterUiComponents() {
    RegisterHud();
    RegisterMall();
    RegisterPanels();
    RegisterItems();
    RegisterSocial();
    RegisterNpc();
    RegisterEquipment();
    RegisterSkills();
    RegisterLoot();
    RegisterOverlay();
    ZARVO_COMPONENT(UIPopup, panel, messageText, closeButton);
    ZARVO_COMPONENT(UIPopupDialog, panel, messageText, okButton, cancelButton);
    // The name is given as text and has to be kept in step with callers by hand; the compiler
    // checks the member pointer but not the string.
    engine::MethodRegistry::Register<UIPopupDialog>().Method("onOkButton", &UIPopupDialog::onOkButton);
    ZARVO_COMPONENT(UIDragAndDropable, dragImageTemplate, dragable, dropable)
        .Field<std::int32_t>("button",
                             [](UIDragAndDropable& d, std::int32_t b) {
                                 // An out-of-range number is not clamped: 3 or -1 is logged and
                                 // button keeps the value it had before.
                                 if (b >= 0 && b <= 2)
                                     d.button = b;
                                 else
                                     Logs::Warn("UIDragAndDropable button must be 0, 1 or 2; kept");
                             });
    ZARVO_COMPONENT(UIShowToolTip, tooltipTemplate, text);
    engine::MethodRegistry::Register<UIShowToolTip>().Method("CreateToolTip", &UIShowToolTip::CreateToolTip);
    ZARVO_COMPONENT(UIWindow, movable, window, closeButton)
        .Field<std::int32_t>("onClose",
                             [](UIWindow& w, std::int32_t o) {
                                 // The range is tested before the cast, because converting a
                                 // number to CloseOption checks nothing. A further option in the
                                 // enum would need this bound and the warning's text changed too.
                                 if (o >= 0 && o <= 2)
                                     w.onClose = UIWindow::CloseOption(o);
                                 else
                                     Logs::Warn("UIWindow onClose must be 0, 1 or 2; kept");
                             });
    engine::MethodRegistry::Register<UIWindow>().Method("OnClose", &UIWindow::OnClose);
    // There are no fields to set, but the type still has to be registered to be found by its name.
    ZARVO_COMPONENT(UIKeepInScreen);
    ZARVO_COMPONENT(UITextCopyName, source);
    RegisterTitleComponents();
}

#undef ZARVO_UI_PANEL

// The function-local static is built on the first call and lives until the program ends, so the
// pointer stored in PlayerServices does not dangle while the game runs. A second call stores the
// same address again.
void InstallUi() {
    static ClientPlayerUi ui;
    PlayerServices::Current().ui = &ui;
}

}  // namespace zarvo
