#include "ui/RegisterUiComponents.hpp"

#include "engine/reflect/ComponentRegistry.hpp"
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
    auto b = engine::ComponentRegistry::Register<T>(name);
    b.Field("panel", &T::panel).template Field<std::string>("hotKey", [](T& t, const std::string& key) {
        UIPanel::KeyFromName(key, t.hotKey);
    });
    return b;
}

// A chat window: its input, send button, the history's parts and bound.
template <class T>
void ChatWindow(const char* name) {
    Panel<T>(name)
        .Field("messageInput", &T::messageInput)
        .Field("sendButton", &T::sendButton)
        .Field("content", &T::content)
        .Field("scrollRect", &T::scrollRect)
        .Field("textTemplate", &T::textTemplate)
        .Field("keepHistory", &T::keepHistory);
}

// A request pop-up: its root, the asker's name and the two answers.
template <class T>
void Request(const char* name) {
    Panel<T>(name)
        .Field("nameText", &T::nameText)
        .Field("acceptButton", &T::acceptButton)
        .Field("declineButton", &T::declineButton);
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
    Panel<UIAttack>("UIAttack").Field("btn", &UIAttack::btn);
}

void RegisterPanels() {
    Panel<UITarget>("UITarget")
        .Field("healthSlider", &UITarget::healthSlider)
        .Field("nameText", &UITarget::nameText)
        .Field("tradeButton", &UITarget::tradeButton)
        .Field("guildInviteButton", &UITarget::guildInviteButton)
        .Field("partyInviteButton", &UITarget::partyInviteButton);
    Panel<UIPetStatus>("UIPetStatus")
        .Field("healthSlider", &UIPetStatus::healthSlider)
        .Field("experienceSlider", &UIPetStatus::experienceSlider)
        .Field("nameText", &UIPetStatus::nameText)
        .Field("levelText", &UIPetStatus::levelText)
        .Field("autoAttackButton", &UIPetStatus::autoAttackButton)
        .Field("defendOwnerButton", &UIPetStatus::defendOwnerButton)
        .Field("unsummonButton", &UIPetStatus::unsummonButton);
    Panel<UIRespawn>("UIRespawn").Field("button", &UIRespawn::button);
    engine::MethodRegistry::Register<UIRespawn>().Method("ResetForceHide", &UIRespawn::ResetForceHide);
    auto shortcuts = Panel<UIShortcuts>("UIShortcuts");
    for (const UIShortcuts::Pair& pair : UIShortcuts::Pairs())
        shortcuts.Field(std::string(pair.name) + "Button", pair.button)
            .Field(std::string(pair.name) + "Panel", pair.window);
    shortcuts.Field("quitButton", &UIShortcuts::quitButton).Field("popupDialog", &UIShortcuts::popupDialog);
    Panel<UIMinimap>("UIMinimap")
        .Field("zoomMin", &UIMinimap::zoomMin)
        .Field("zoomMax", &UIMinimap::zoomMax)
        .Field("zoomStepSize", &UIMinimap::zoomStepSize)
        .Field("sceneText", &UIMinimap::sceneText)
        .Field("plusButton", &UIMinimap::plusButton)
        .Field("minusButton", &UIMinimap::minusButton)
        .Field("minimapCamera", &UIMinimap::minimapCamera);
    engine::ComponentRegistry::Register<MinimapView>("MinimapView")
        .Field("minimapCamera", &MinimapView::minimapCamera)
        .Field("dotSize", &MinimapView::dotSize);
    Panel<UITeleport>("UITeleport")
        .Field("slotTemplate", &UITeleport::slotTemplate)
        .Field("content", &UITeleport::content)
        .Field("uiPopup", &UITeleport::uiPopup)
        .Field("title", &UITeleport::title);
    engine::ComponentRegistry::Register<UITeleportSlot>("UITeleportSlot").Field("button", &UITeleportSlot::button);
}

void RegisterItems() {
    engine::ComponentRegistry::Register<UIInventorySlot>("UIInventorySlot")
        .Field("tooltip", &UIInventorySlot::tooltip)
        .Field("button", &UIInventorySlot::button)
        .Field("dragAndDropable", &UIInventorySlot::dragAndDropable)
        .Field("image", &UIInventorySlot::image)
        .Field("amountOverlay", &UIInventorySlot::amountOverlay)
        .Field("amountText", &UIInventorySlot::amountText)
        .Field("kanghwaOverlay", &UIInventorySlot::kanghwaOverlay)
        .Field("kanghwaText", &UIInventorySlot::kanghwaText)
        .Field("jinhwaOverlay", &UIInventorySlot::jinhwaOverlay)
        .Field("jinhwaText", &UIInventorySlot::jinhwaText);
    using Detail = UIInventoryDetailItemInfo;
    engine::ComponentRegistry::Register<Detail>("UIInventoryDetailItemInfo")
        .Field("ItemInfoObj", &Detail::ItemInfoObj)
        .Field("OptionInfoObj", &Detail::OptionInfoObj)
        .Field("amountObj", &Detail::amountObj)
        .Field("closeBtn", &Detail::closeBtn)
        .Field("equipmentBtn", &Detail::equipmentBtn)
        .Field("sellBtn", &Detail::sellBtn)
        .Field("dropBtn", &Detail::dropBtn)
        .Field("text_name", &Detail::text_name)
        .Field("text_sellPrice", &Detail::text_sellPrice)
        .Field("text_amount", &Detail::text_amount)
        .Field("text_nJinhwa", &Detail::text_nJinhwa)
        .Field("text_reqLevel", &Detail::text_reqLevel)
        .Field("text_kanghwa", &Detail::text_kanghwa)
        .Field("text_opt1", &Detail::text_opt1)
        .Field("text_opt2", &Detail::text_opt2)
        .Field("text_opt3", &Detail::text_opt3)
        .Field("text_opt4", &Detail::text_opt4)
        .Field("item_image", &Detail::item_image)
        .Field("detail_slotTemplate", &Detail::detail_slotTemplate)
        .Field("listItem_content", &Detail::listItem_content);
    Panel<UIRingSideSelect>("UIRingSideSelect")
        .Field("leftBtn", &UIRingSideSelect::leftBtn)
        .Field("rightBtn", &UIRingSideSelect::rightBtn);
    Panel<UIInventory>("UIInventory")
        .Field("slotTemplate", &UIInventory::slotTemplate)
        .Field("content", &UIInventory::content)
        .Field("goldText", &UIInventory::goldText)
        .Field("trash", &UIInventory::trash)
        .Field("trashImage", &UIInventory::trashImage)
        .Field("trashOverlay", &UIInventory::trashOverlay)
        .Field("trashAmountText", &UIInventory::trashAmountText)
        .Field("detailInfoPanel", &UIInventory::detailInfoPanel);
}

void RegisterSocial() {
    Request<UIPlayerTradeRequest>("UIPlayerTradeRequest");
    Panel<UIPlayerTrading>("UIPlayerTrading")
        .Field("slotTemplate", &UIPlayerTrading::slotTemplate)
        .Field("otherContent", &UIPlayerTrading::otherContent)
        .Field("otherStatusText", &UIPlayerTrading::otherStatusText)
        .Field("otherGoldInput", &UIPlayerTrading::otherGoldInput)
        .Field("myContent", &UIPlayerTrading::myContent)
        .Field("myStatusText", &UIPlayerTrading::myStatusText)
        .Field("myGoldInput", &UIPlayerTrading::myGoldInput)
        .Field("lockButton", &UIPlayerTrading::lockButton)
        .Field("acceptButton", &UIPlayerTrading::acceptButton)
        .Field("cancelButton", &UIPlayerTrading::cancelButton)
        .Field("inventoryPanel", &UIPlayerTrading::inventoryPanel);
    engine::ComponentRegistry::Register<UIPlayerTradingSlot>("UIPlayerTradingSlot")
        .Field("tooltip", &UIPlayerTradingSlot::tooltip)
        .Field("dragAndDropable", &UIPlayerTradingSlot::dragAndDropable)
        .Field("image", &UIPlayerTradingSlot::image)
        .Field("amountOverlay", &UIPlayerTradingSlot::amountOverlay)
        .Field("amountText", &UIPlayerTradingSlot::amountText);
    ChatWindow<UIChat>("UIChat");
    ChatWindow<UIChat_AddOn>("UIChat_AddOn");
    Panel<UIParty>("UIParty")
        .Field("currentCapacityText", &UIParty::currentCapacityText)
        .Field("maximumCapacityText", &UIParty::maximumCapacityText)
        .Field("slotTemplate", &UIParty::slotTemplate)
        .Field("memberContent", &UIParty::memberContent)
        .Field("experienceShareToggle", &UIParty::experienceShareToggle)
        .Field("goldShareToggle", &UIParty::goldShareToggle);
    engine::ComponentRegistry::Register<UIPartyMemberSlot>("UIPartyMemberSlot")
        .Field("icon", &UIPartyMemberSlot::icon)
        .Field("nameText", &UIPartyMemberSlot::nameText)
        .Field("masterIndicatorImage", &UIPartyMemberSlot::masterIndicatorImage)
        .Field("levelText", &UIPartyMemberSlot::levelText)
        .Field("guildText", &UIPartyMemberSlot::guildText)
        .Field("actionButton", &UIPartyMemberSlot::actionButton)
        .Field("healthSlider", &UIPartyMemberSlot::healthSlider)
        .Field("manaSlider", &UIPartyMemberSlot::manaSlider);
    Panel<UIPartyHUD>("UIPartyHUD")
        .Field("slotTemplate", &UIPartyHUD::slotTemplate)
        .Field("memberContent", &UIPartyHUD::memberContent)
        .Field("alphaCurve", &UIPartyHUD::alphaCurve);
    engine::ComponentRegistry::Register<UIPartyHUDMemberSlot>("UIPartyHUDMemberSlot")
        .Field("backgroundButton", &UIPartyHUDMemberSlot::backgroundButton)
        .Field("icon", &UIPartyHUDMemberSlot::icon)
        .Field("nameText", &UIPartyHUDMemberSlot::nameText)
        .Field("masterIndicatorImage", &UIPartyHUDMemberSlot::masterIndicatorImage)
        .Field("healthSlider", &UIPartyHUDMemberSlot::healthSlider)
        .Field("healthDistanceImage", &UIPartyHUDMemberSlot::healthDistanceImage)
        .Field("manaSlider", &UIPartyHUDMemberSlot::manaSlider)
        .Field("manaDistanceImage", &UIPartyHUDMemberSlot::manaDistanceImage);
    Request<UIPartyInvite>("UIPartyInvite");
    Request<UIGuildInvite>("UIGuildInvite");
    Panel<UIGuild>("UIGuild")
        .Field("nameText", &UIGuild::nameText)
        .Field("masterText", &UIGuild::masterText)
        .Field("currentCapacityText", &UIGuild::currentCapacityText)
        .Field("maximumCapacityText", &UIGuild::maximumCapacityText)
        .Field("noticeInput", &UIGuild::noticeInput)
        .Field("noticeEditButton", &UIGuild::noticeEditButton)
        .Field("noticeSetButton", &UIGuild::noticeSetButton)
        .Field("slotTemplate", &UIGuild::slotTemplate)
        .Field("memberContent", &UIGuild::memberContent)
        .Field<engine::Vector3>("onlineColor", [](UIGuild& g, engine::Vector3 c) { g.onlineColor = {c.x, c.y, c.z, 1}; })
        .Field<engine::Vector3>("offlineColor",
                                [](UIGuild& g, engine::Vector3 c) { g.offlineColor = {c.x, c.y, c.z, 1}; })
        .Field("leaveButton", &UIGuild::leaveButton);
    engine::ComponentRegistry::Register<UIGuildMemberSlot>("UIGuildMemberSlot")
        .Field("onlineStatusImage", &UIGuildMemberSlot::onlineStatusImage)
        .Field("nameText", &UIGuildMemberSlot::nameText)
        .Field("levelText", &UIGuildMemberSlot::levelText)
        .Field("rankText", &UIGuildMemberSlot::rankText)
        .Field("promoteButton", &UIGuildMemberSlot::promoteButton)
        .Field("demoteButton", &UIGuildMemberSlot::demoteButton)
        .Field("kickButton", &UIGuildMemberSlot::kickButton);
    Panel<UINpcGuildManagement>("UINpcGuildManagement")
        .Field("createPriceText", &UINpcGuildManagement::createPriceText)
        .Field("createNameInput", &UINpcGuildManagement::createNameInput)
        .Field("createButton", &UINpcGuildManagement::createButton)
        .Field("terminateButton", &UINpcGuildManagement::terminateButton);
}

void RegisterEquipment() {
    engine::ComponentRegistry::Register<UIEquipmentSlot>("UIEquipmentSlot")
        .Field("tooltip", &UIEquipmentSlot::tooltip)
        .Field("button", &UIEquipmentSlot::button)
        .Field("dragAndDropable", &UIEquipmentSlot::dragAndDropable)
        .Field("image", &UIEquipmentSlot::image)
        .Field("categoryOverlay", &UIEquipmentSlot::categoryOverlay)
        .Field("categoryText", &UIEquipmentSlot::categoryText)
        .Field("kanghwaOverlay", &UIEquipmentSlot::kanghwaOverlay)
        .Field("kanghwaText", &UIEquipmentSlot::kanghwaText)
        .Field("jinhwaOverlay", &UIEquipmentSlot::jinhwaOverlay)
        .Field("jinhwaText", &UIEquipmentSlot::jinhwaText);
    using Detail = EquipmentDetailInfo;
    engine::ComponentRegistry::Register<Detail>("EquipmentDetailInfo")
        .Field("text_name", &Detail::text_name)
        .Field("text_nJinhwa", &Detail::text_nJinhwa)
        .Field("text_reqLevel", &Detail::text_reqLevel)
        .Field("text_kanghwa", &Detail::text_kanghwa)
        .Field("text_opt1", &Detail::text_opt1)
        .Field("text_opt2", &Detail::text_opt2)
        .Field("text_opt3", &Detail::text_opt3)
        .Field("text_opt4", &Detail::text_opt4)
        .Field("text_reqKanghwaStone", &Detail::text_reqKanghwaStone)
        .Field("text_reqKanghwaGold", &Detail::text_reqKanghwaGold)
        .Field("text_reqMaterial1_amount", &Detail::text_reqMaterial1_amount)
        .Field("text_reqMaterial2_amount", &Detail::text_reqMaterial2_amount)
        .Field("item_image", &Detail::item_image)
        .Field("img_reqMaterial1", &Detail::img_reqMaterial1)
        .Field("img_reqMaterial2", &Detail::img_reqMaterial2)
        .Field("kanghwaBtn", &Detail::kanghwaBtn)
        .Field("jinhwaBtn", &Detail::jinhwaBtn)
        .Field("closeBtn", &Detail::closeBtn)
        .Field("KanghwaPanel", &Detail::KanghwaPanel)
        .Field("JinhwaPanel", &Detail::JinhwaPanel)
        .Field("detail_slotTemplate", &Detail::detail_slotTemplate)
        .Field("listItem_content", &Detail::listItem_content);
    Panel<UIEquipment>("UIEquipment")
        .Field("slotTemplate", &UIEquipment::slotTemplate)
        .Field("content", &UIEquipment::content)
        .Field("detailInfoPanel", &UIEquipment::detailInfoPanel)
        .Field("sprList", &UIEquipment::sprList)
        .Field("uiPopup", &UIEquipment::uiPopup);
}

void RegisterNpc() {
    Panel<UIQuests>("UIQuests").Field("content", &UIQuests::content).Field("slotTemplate", &UIQuests::slotTemplate);
    engine::ComponentRegistry::Register<UIQuestSlot>("UIQuestSlot")
        .Field("descriptionText", &UIQuestSlot::descriptionText);
    Panel<UIQuestStatus>("UIQuestStatus").Field("questStatus", &UIQuestStatus::questStatus);
    Panel<UINpcQuests>("UINpcQuests")
        .Field("slotTemplate", &UINpcQuests::slotTemplate)
        .Field("content", &UINpcQuests::content);
    engine::ComponentRegistry::Register<UINpcQuestSlot>("UINpcQuestSlot")
        .Field("descriptionText", &UINpcQuestSlot::descriptionText)
        .Field("actionButton", &UINpcQuestSlot::actionButton);
    Panel<UICrafting>("UICrafting")
        .Field("ingredientSlotTemplate", &UICrafting::ingredientSlotTemplate)
        .Field("ingredientContent", &UICrafting::ingredientContent)
        .Field("resultSlotImage", &UICrafting::resultSlotImage)
        .Field("resultSlotToolTip", &UICrafting::resultSlotToolTip)
        .Field("craftButton", &UICrafting::craftButton);
    engine::ComponentRegistry::Register<UICraftingIngredientSlot>("UICraftingIngredientSlot")
        .Field("tooltip", &UICraftingIngredientSlot::tooltip)
        .Field("dragAndDropable", &UICraftingIngredientSlot::dragAndDropable)
        .Field("image", &UICraftingIngredientSlot::image);
    Panel<UINpcDialogue>("UINpcDialogue")
        .Field("welcomeText", &UINpcDialogue::welcomeText)
        .Field("tradingButton", &UINpcDialogue::tradingButton)
        .Field("teleportButton", &UINpcDialogue::teleportButton)
        .Field("questsButton", &UINpcDialogue::questsButton)
        .Field("guildButton", &UINpcDialogue::guildButton)
        .Field("petReviveButton", &UINpcDialogue::petReviveButton)
        .Field("npcTradingPanel", &UINpcDialogue::npcTradingPanel)
        .Field("npcQuestPanel", &UINpcDialogue::npcQuestPanel)
        .Field("npcGuildPanel", &UINpcDialogue::npcGuildPanel)
        .Field("npcPetRevivePanel", &UINpcDialogue::npcPetRevivePanel)
        .Field("inventoryPanel", &UINpcDialogue::inventoryPanel);
    engine::MethodRegistry::Register<UINpcDialogue>().Method("Show", &UINpcDialogue::Show);
    Panel<UINpcTrading>("UINpcTrading")
        .Field("slotTemplate", &UINpcTrading::slotTemplate)
        .Field("content", &UINpcTrading::content)
        .Field("buySlot", &UINpcTrading::buySlot)
        .Field("buySlotImage", &UINpcTrading::buySlotImage)
        .Field("buyAmountInput", &UINpcTrading::buyAmountInput)
        .Field("buyCostsText", &UINpcTrading::buyCostsText)
        .Field("buyButton", &UINpcTrading::buyButton)
        .Field("sellSlot", &UINpcTrading::sellSlot)
        .Field("sellSlotImage", &UINpcTrading::sellSlotImage)
        .Field("sellAmountInput", &UINpcTrading::sellAmountInput)
        .Field("sellCostsText", &UINpcTrading::sellCostsText)
        .Field("sellButton", &UINpcTrading::sellButton)
        .Field("detailInfoPanel", &UINpcTrading::detailInfoPanel);
    engine::ComponentRegistry::Register<UINpcTradingSlot>("UINpcTradingSlot")
        .Field("tooltip", &UINpcTradingSlot::tooltip)
        .Field("button", &UINpcTradingSlot::button)
        .Field("image", &UINpcTradingSlot::image);
    Panel<UINpcPetRevive>("UINpcPetRevive")
        .Field("itemSlot", &UINpcPetRevive::itemSlot)
        .Field("itemSlotImage", &UINpcPetRevive::itemSlotImage)
        .Field("costsText", &UINpcPetRevive::costsText)
        .Field("reviveButton", &UINpcPetRevive::reviveButton);
}

void RegisterSkills() {
    engine::ComponentRegistry::Register<UISkillSlot>("UISkillSlot")
        .Field("dragAndDropable", &UISkillSlot::dragAndDropable)
        .Field("image", &UISkillSlot::image)
        .Field("button", &UISkillSlot::button)
        .Field("cooldownOverlay", &UISkillSlot::cooldownOverlay)
        .Field("cooldownText", &UISkillSlot::cooldownText)
        .Field("cooldownCircle", &UISkillSlot::cooldownCircle)
        .Field("descriptionText", &UISkillSlot::descriptionText)
        .Field("upgradeButton", &UISkillSlot::upgradeButton)
        .Field("registerButton", &UISkillSlot::registerButton);
    engine::ComponentRegistry::Register<UISkillbarSlot>("UISkillbarSlot")
        .Field("tooltip", &UISkillbarSlot::tooltip)
        .Field("dragAndDropable", &UISkillbarSlot::dragAndDropable)
        .Field("image", &UISkillbarSlot::image)
        .Field("button", &UISkillbarSlot::button)
        .Field("cooldownOverlay", &UISkillbarSlot::cooldownOverlay)
        .Field("cooldownText", &UISkillbarSlot::cooldownText)
        .Field("cooldownCircle", &UISkillbarSlot::cooldownCircle)
        .Field("amountOverlay", &UISkillbarSlot::amountOverlay)
        .Field("amountText", &UISkillbarSlot::amountText)
        .Field("hotkeyText", &UISkillbarSlot::hotkeyText);
    Panel<UISkills>("UISkills")
        .Field("slotTemplate", &UISkills::slotTemplate)
        .Field("content", &UISkills::content)
        .Field("skillExperienceText", &UISkills::skillExperienceText);
    Panel<UISkillbar>("UISkillbar")
        .Field("slotTemplate", &UISkillbar::slotTemplate)
        .Field("content", &UISkillbar::content);
}

void RegisterLoot() {
    engine::ComponentRegistry::Register<UILootSlot>("UILootSlot")
        .Field("button", &UILootSlot::button)
        .Field("tooltip", &UILootSlot::tooltip)
        .Field("dragAndDropable", &UILootSlot::dragAndDropable)
        .Field("image", &UILootSlot::image)
        .Field("nameText", &UILootSlot::nameText)
        .Field("amountOverlay", &UILootSlot::amountOverlay)
        .Field("amountText", &UILootSlot::amountText);
    Panel<UILoot>("UILoot")
        .Field("goldSlot", &UILoot::goldSlot)
        .Field("goldText", &UILoot::goldText)
        .Field("itemSlotTemplate", &UILoot::itemSlotTemplate)
        .Field("content", &UILoot::content)
        .Field("lootButton", &UILoot::lootButton);
    engine::MethodRegistry::Register<UILoot>().Method("Show", &UILoot::Show);
}

void RegisterOverlay() {
    Panel<csMapname>("csMapname").Field("maptext", &csMapname::maptext);
    engine::ComponentRegistry::Register<InGameUIHandler>("InGameUIHandler")
        .Field("inGameUICanvas", &InGameUIHandler::canvas);
    engine::ComponentRegistry::Register<InGameJoystickHandler>("InGameJoystickHandler")
        .Field("inGameJoystickCanvas", &InGameJoystickHandler::canvas);
    engine::ComponentRegistry::Register<GUIConsole>("GUIConsole")
        .Field("height", &GUIConsole::height)
        .Field("developmentBuild", &GUIConsole::developmentBuild);
}

}  // namespace

void RegisterMall() {
    engine::ComponentRegistry::Register<InAppPurchaser>("InAppPurchaser")
        .Field("uiproductids", &InAppPurchaser::uiproductids);
    engine::ComponentRegistry::Register<UIIAPProduct>("UIIAPProduct").Field("m_ProductID", &UIIAPProduct::m_ProductID);
    Panel<UIItemMall>("UIItemMall");
}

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
    PlayerServices::Current().ui = &ui;
}

}  // namespace zarvo
