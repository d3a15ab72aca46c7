#!/usr/bin/env python3
"""Writes the in-game HUD's object templates under content/templates/objects.

InGameHUD is the canvas of the map scenes: bars, buffs, cast bar, potions, attack button,
character sheet, target, pet, respawn, shortcut row, minimap frame, teleport list, the
map-name label, the item, social, quest and crafting panels, the NPC dialogue, shop and pet revival, the popup,
the confirm dialog and the log console. InGameJoystick is the
touch joystick's canvas. Both are kept across scene loads by their handler components, and servers started with
-kelDestroyUi drop them (KelUiDestroyer). ChatWindow (the map server's chat) and MasterChatWindow (the master's
channels) are the chat windows that each map scene holds one of, under the HUD.
It also draws the skills' icons (content/sprites/<image>.png for each skill template's
image, as the buff slots show them) and the items' (the same for each item template). Run it from anywhere; the output is deterministic.
"""
import glob
import json
import os
import struct
import zlib

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
ROOT = os.path.join(CONTENT, "templates", "objects")

PANEL = [0.08, 0.09, 0.13]
BUTTON = [0.22, 0.3, 0.45]
TITLE = [0.15, 0.18, 0.27]


def rect(x, y, w, h):
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                                 "anchoredPosition": [x, y], "sizeDelta": [w, h]}}


def stretch(inset=0):
    return {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0],
                                                 "anchoredPosition": [inset, inset],
                                                 "sizeDelta": [-2 * inset, -2 * inset]}}


def image(colour, raycast=True):
    """An image of an [r, g, b] or [r, g, b, a] colour."""
    fields = {"color": colour[:3]}
    if len(colour) == 4:
        fields["alpha"] = colour[3]
    if not raycast:
        fields["raycastTarget"] = False
    return {"type": "Image", "fields": fields}


def obj(name, components, children=None, active=True):
    o = {"name": name, "components": components}
    if children:
        o["children"] = children
    if not active:
        o["active"] = False
    return o


def holder(name, component, fields, child, panel=None):
    """A panel component on an object that stays active; its root (`panel`) is the child
    unless named."""
    return obj(name, [{"type": component, "fields": {"panel": panel or child["name"], **fields}}], [child])


def layout(axis, spacing, wrap=None):
    """Lays the children out one after the other: across (axis 0) or down (1), `wrap` to a row."""
    fields = {"axis": axis, "spacing": spacing}
    if wrap:
        fields["wrapAfter"] = wrap
    return {"type": "LayoutGroup", "fields": fields}


def listing(name, x, y, w, h, axis=1, spacing=4, wrap=None, active=True):
    """The parent of a panel's rows or slots at that place, laid out by `layout`."""
    return obj(name, [rect(x, y, w, h), layout(axis, spacing, wrap)], active=active)


def label(name, x, y, w, h, text="", size=18, align=4, colour=None, bold=False):
    fields = {"text": text, "fontSize": size, "alignment": align}
    if colour:
        fields["color"] = colour
    if bold:
        fields["bold"] = True
    return obj(name, [rect(x, y, w, h), {"type": "Label", "fields": fields}])


def caption(name, text, size=18):
    return obj(name, [stretch(), {"type": "Label", "fields": {"text": text, "fontSize": size}}])


def shade(colour, factor):
    return [round(min(1.0, c * factor), 3) for c in colour]


def tint(colour):
    """A button's colours around its normal [r, g, b] colour (a button's colours are opaque:
    without them a button paints its image white)."""
    return {"type": "Button", "fields": {"normalColor": colour, "highlightedColor": shade(colour, 1.2),
                                         "pressedColor": shade(colour, 0.75), "disabledColor": [0.3, 0.31, 0.34]}}


def button(name, x, y, w, h, text="", size=18, colour=BUTTON):
    return obj(name, [rect(x, y, w, h), image(colour), tint(colour)],
               [caption(name + "Caption", text, size)])


def slider(name, x, y, w, h, fill, extra=None):
    components = [rect(x, y, w, h), image([0.05, 0.05, 0.05]),
                  {"type": "Slider", "fields": {"interactable": False, "fill": name + "Fill"}}]
    if extra:
        components.append(extra)
    return obj(name, components,
               [obj(name + "Fill", [stretch(), {"type": "Image", "fields": {"color": fill, "fill": 1,
                                                                         "raycastTarget": False}}])])


def window(name, x, y, w, h, title, children, active=False):
    """A movable window with a title bar and a close button."""
    bar = obj(name + "Title", [rect(0, 0, w, 32), image(TITLE),
                               {"type": "UIWindow", "fields": {"movable": True, "closeButton": name + "Close"}}],
              [label(name + "TitleText", 10, 0, w - 60, 32, title, 20, 3)])
    close = button(name + "Close", w - 36, 2, 32, 28, "X")
    return obj(name, [rect(x, y, w, h), image(PANEL), {"type": "UIKeepInScreen"}], [bar, close] + children,
               active)


def bars():
    health = slider("HealthSlider", 10, 8, 280, 22, [0.8, 0.15, 0.15])
    mana = slider("ManaSlider", 10, 36, 280, 22, [0.2, 0.35, 0.9])
    root = obj("HealthManaPanel", [rect(10, 10, 300, 66), image(PANEL)],
               [health, label("HealthStatus", 10, 8, 280, 22, "", 16),
                mana, label("ManaStatus", 10, 36, 280, 22, "", 16)])
    yield holder("HealthMana", "UIHealthMana", {"healthSlider": "HealthSlider",
                                                "healthStatus": "HealthStatus", "manaSlider": "ManaSlider",
                                                "manaStatus": "ManaStatus"}, root)
    exp = obj("ExperiencePanel", [rect(0, 700, 1280, 20), image(PANEL)],
              [slider("ExperienceSlider", 0, 2, 1280, 16, [0.85, 0.7, 0.2]),
               label("ExperienceStatus", 0, 0, 1280, 20, "", 15)])
    yield holder("Experience", "UIExperienceBar", {"slider": "ExperienceSlider",
                                                   "statusText": "ExperienceStatus"}, exp)
    yield obj("Buffs", [rect(10, 82, 400, 50), layout(0, 4),
                        {"type": "UIBuffs", "fields": {"slotTemplate": "UIBuffSlot"}}])
    cast = obj("CastBarPanel", [rect(490, 590, 300, 44), image(PANEL)],
               [slider("CastSlider", 6, 24, 288, 14, [0.9, 0.75, 0.3]),
                label("CastSkillName", 6, 2, 200, 22, "", 16, 3),
                label("CastProgress", 200, 2, 94, 22, "", 16, 5)], active=False)
    yield holder("CastBar", "UICastBar", {"slider": "CastSlider",
                                          "skillNameText": "CastSkillName", "progressText": "CastProgress"}, cast)
    potions = obj("PotionsPanel", [rect(1060, 520, 210, 60)],
                  [button("HealthPotionButton", 0, 0, 100, 60, "0", 22, [0.6, 0.15, 0.15]),
                   button("ManaPotionButton", 110, 0, 100, 60, "0", 22, [0.15, 0.25, 0.6])])
    yield holder("Potions", "UIHealingPotion", {"health_btn": "HealthPotionButton",
                                                "mana_btn": "ManaPotionButton"}, potions)
    yield obj("Attack", [{"type": "UIAttack", "fields": {"btn": "AttackButton"}}],
              [button("AttackButton", 1160, 590, 110, 100, "공격", 26, [0.55, 0.2, 0.2])])


STATS = [("공격력", "damageText"), ("방어력", "defenseText"), ("최대 체력", "healthText"), ("최대 마나", "manaText"),
         ("화염 공격", "fireAttackText"), ("냉기 공격", "iceAttackText"), ("번개 공격", "lightningAttackText"),
         ("독 공격", "poisonAttackText"), ("화염 저항", "fireRegText"), ("냉기 저항", "iceRegText"),
         ("번개 저항", "lightningRegText"), ("독 저항", "poisonRegText"), ("치명타", "critical"),
         ("막기", "blockchance"), ("공격 속도", "speedText"), ("흡혈", "booldstealText"),
         ("골드 획득", "golddropText"), ("레벨", "levelText"), ("경험치", "currentExperienceText"),
         ("다음 레벨", "maximumExperienceText"), ("스킬 경험치", "skillExperienceText"),
         ("힘", "strengthText"), ("지능", "intelligenceText")]


def character_sheet():
    rows = []
    fields = {"hotKey": "T"}
    for i, (title, field) in enumerate(STATS):
        column, row = divmod(i, 12)
        x, y = 12 + column * 230, 42 + row * 26
        rows.append(label("Caption" + field, x, y, 110, 24, title, 16, 3))
        rows.append(label(field, x + 110, y, 110, 24, "", 16, 5))
        fields[field] = field
    rows.append(button("StrengthButton", 470, 42 + 10 * 26, 30, 24, "+"))
    rows.append(button("IntelligenceButton", 470, 42 + 11 * 26, 30, 24, "+"))
    fields["strengthButton"] = "StrengthButton"
    fields["intelligenceButton"] = "IntelligenceButton"
    yield holder("CharacterInfo", "UICharacterInfo", fields,
                 window("CharacterInfoPanel", 80, 150, 510, 370, "캐릭터 정보", rows))


def target_and_pet():
    target = obj("TargetPanel", [rect(440, 10, 400, 96), image(PANEL)],
                 [label("TargetName", 10, 4, 380, 24, "", 18),
                  slider("TargetHealth", 10, 30, 380, 16, [0.8, 0.15, 0.15]),
                  button("TradeButton", 10, 54, 120, 34, "거래", 16),
                  button("GuildInviteButton", 140, 54, 120, 34, "길드 초대", 16),
                  button("PartyInviteButton", 270, 54, 120, 34, "파티 초대", 16)], active=False)
    yield holder("Target", "UITarget", {"healthSlider": "TargetHealth",
                                        "nameText": "TargetName", "tradeButton": "TradeButton",
                                        "guildInviteButton": "GuildInviteButton",
                                        "partyInviteButton": "PartyInviteButton"}, target)
    tip = {"type": "UIShowToolTip", "fields": {"tooltipTemplate": "UIToolTip"}}
    pet = obj("PetPanel", [rect(10, 140, 300, 112), image(PANEL)],
              [label("PetName", 10, 4, 200, 22, "", 17, 3), label("PetLevel", 210, 4, 80, 22, "", 17, 5),
               slider("PetHealth", 10, 30, 280, 12, [0.8, 0.15, 0.15], tip),
               slider("PetExperience", 10, 46, 280, 8, [0.85, 0.7, 0.2], dict(tip)),
               button("PetAutoAttack", 10, 64, 90, 38, "자동 공격", 15),
               button("PetDefendOwner", 105, 64, 90, 38, "주인 보호", 15),
               button("PetUnsummon", 200, 64, 90, 38, "소환 해제", 15)], active=False)
    yield holder("PetStatus", "UIPetStatus", {"healthSlider": "PetHealth",
                                              "experienceSlider": "PetExperience", "nameText": "PetName",
                                              "levelText": "PetLevel", "autoAttackButton": "PetAutoAttack",
                                              "defendOwnerButton": "PetDefendOwner",
                                              "unsummonButton": "PetUnsummon"}, pet)
    respawn = obj("RespawnPanel", [rect(490, 300, 300, 110), image(PANEL)],
                  [label("RespawnText", 0, 6, 300, 40, "사망했습니다", 22),
                   button("RespawnButton", 75, 52, 150, 48, "부활", 22)], active=False)
    yield holder("Respawn", "UIRespawn", {"button": "RespawnButton"}, respawn)


SHORTCUTS = [("inventory", "가방"), ("equipment", "장비"), ("skills", "스킬"), ("characterInfo", "정보"),
             ("quests", "퀘스트"), ("crafting", "제작"), ("guild", "길드"), ("party", "파티"),
             ("teleportMap", "이동"), ("itemMall", "상점")]
# The windows of this canvas that the row opens; the others come with their panels.
SHORTCUT_WINDOWS = {"characterInfo": "CharacterInfoPanel", "teleportMap": "TeleportPanel",
                    "inventory": "InventoryPanel", "equipment": "EquipmentPanel", "party": "PartyPanel",
                    "guild": "GuildPanel", "quests": "QuestsPanel",
                    "skills": "SkillsPanel", "crafting": "CraftingPanel", "itemMall": "ItemMallPanel"}


def shortcuts():
    buttons = []
    fields = {"quitButton": "QuitButton", "popupDialog": "Dialog"}
    for i, (name, text) in enumerate(SHORTCUTS):
        buttons.append(button(name + "Shortcut", i * 64, 0, 60, 40, text, 16))
        fields[name + "Button"] = name + "Shortcut"
        if name in SHORTCUT_WINDOWS:
            fields[name + "Panel"] = SHORTCUT_WINDOWS[name]
    buttons.append(button("QuitButton", len(SHORTCUTS) * 64, 0, 60, 40, "종료", 16, [0.45, 0.18, 0.18]))
    row = obj("ShortcutsPanel", [rect(290, 654, len(SHORTCUTS) * 64 + 60, 40)], buttons)
    yield holder("Shortcuts", "UIShortcuts", fields, row)


def minimap_and_teleport():
    view = obj("MinimapView", [stretch(), {"type": "MinimapView", "fields": {"minimapCamera": "MinimapCamera"}}])
    frame = obj("MinimapPanel", [rect(1070, 10, 200, 200), image([0.05, 0.07, 0.1]), {"type": "RectMask"}],
                [view, label("MinimapScene", 0, 170, 200, 28, "", 16),
                 button("MinimapPlus", 146, 4, 24, 24, "+"), button("MinimapMinus", 172, 4, 24, 24, "-")])
    yield obj("Minimap", [{"type": "UIMinimap", "fields": {"panel": "MinimapPanel", "sceneText": "MinimapScene",
                                                           "plusButton": "MinimapPlus", "minusButton": "MinimapMinus",
                                                           "minimapCamera": "MinimapCamera"}}],
              [frame, obj("MinimapCamera", [{"type": "Camera", "fields": {"orthographicSize": 20}}])])
    mapname = obj("MapnamePanel", [rect(1070, 214, 200, 30), image(PANEL)], [label("MapnameText", 0, 0, 200, 30, "", 18)])
    yield holder("Mapname", "csMapname", {"maptext": "MapnameText"}, mapname)
    content = listing("TeleportContent", 10, 80, 280, 200, spacing=6)
    teleport = window("TeleportPanel", 490, 150, 300, 300, "순간이동",
                      [label("TeleportTitle", 10, 40, 280, 30, "", 18), content])
    yield holder("Teleport", "UITeleport", {"slotTemplate": "UITeleportSlot",
                                            "content": "TeleportContent", "uiPopup": "Popup",
                                            "title": "TeleportTitle"}, teleport)


def overlay(name, x, y, w, h, colour):
    """A small badge over a slot with its value label (name + "Text")."""
    return obj(name, [rect(x, y, w, h), image(colour, raycast=False)],
               [obj(name + "Text", [stretch(), {"type": "Label", "fields": {"text": "", "fontSize": 12}}])])


def graded_slot(kind, component, badge, place):
    """A slot with its icon, one badge of its own (`badge`, e.g. "Amount", at `place`) and
    the enhancement and evolution badges, as the inventory and the equipment show them."""
    o = slot(kind)
    o["children"] = [obj("Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)]),
                     overlay(badge + "Overlay", *place, [0, 0, 0, 0.6]),
                     overlay("KanghwaOverlay", 0, 0, 26, 16, [0.55, 0.2, 0.2, 0.85]),
                     overlay("JinhwaOverlay", 34, 0, 22, 16, [0.2, 0.35, 0.6, 0.85])]
    own = badge[0].lower() + badge[1:]
    o["components"].append({"type": component, "fields": {
        "tooltip": kind, "button": kind, "dragAndDropable": kind, "image": "Icon",
        own + "Overlay": badge + "Overlay", own + "Text": badge + "OverlayText",
        "kanghwaOverlay": "KanghwaOverlay", "kanghwaText": "KanghwaOverlayText",
        "jinhwaOverlay": "JinhwaOverlay", "jinhwaText": "JinhwaOverlayText"}})
    return o


def inventory_slot(kind):
    """The inventory's slot: its amount, enhancement and evolution badges."""
    return graded_slot(kind, "UIInventorySlot", "Amount", (30, 38, 26, 18))


def trading_slot(kind):
    """A trade offer's slot: the plain slot with its icon and amount badge."""
    o = slot(kind)
    o["children"] = [obj("Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)]),
                     overlay("AmountOverlay", 30, 38, 26, 18, [0, 0, 0, 0.6])]
    o["components"].append({"type": "UIPlayerTradingSlot", "fields": {
        "tooltip": kind, "dragAndDropable": kind, "image": "Icon",
        "amountOverlay": "AmountOverlay", "amountText": "AmountOverlayText"}})
    return o


def equipment_slot(kind):
    """The equipment's slot: its category, enhancement and evolution badges."""
    return graded_slot(kind, "UIEquipmentSlot", "Category", (0, 40, 56, 16))


def cooldown(name):
    """A cooldown cover: a radially filled dark circle and the remaining seconds."""
    return obj(name, [stretch(), image([0, 0, 0, 0], raycast=False)],
               [obj(name + "Circle", [stretch(), {"type": "Image", "fields": {"color": [0, 0, 0], "alpha": 0.6,
                                                                           "fill": 1, "raycastTarget": False}}]),
                obj(name + "Text", [stretch(), {"type": "Label", "fields": {"text": "", "fontSize": 18}}])])


def skills_slot(kind):
    """A row of the skill window: icon (the drag source), description and three buttons."""
    o = slot(kind)
    # Four rows fill the window; a row holds the longest description (seven short lines).
    o["components"][0] = {"type": "RectTransform", "fields": {"sizeDelta": [460, 102]}}
    description = label("Description", 66, 2, 250, 98, "", 12, 0)
    description["components"][1]["fields"]["wrap"] = True
    o["children"] = [obj("Icon", [rect(4, 4, 56, 56), image([0.4, 0.4, 0.45], raycast=False)], [cooldown("Cooldown")]),
                     description,
                     button("UseButton", 320, 4, 64, 26, "사용", 14),
                     button("UpgradeButton", 320, 34, 64, 26, "수련", 14),
                     button("RegisterButton", 388, 4, 68, 56, "사용등록", 14)]
    o["components"].append({"type": "UISkillSlot", "fields": {
        "dragAndDropable": kind, "image": "Icon", "button": "UseButton", "cooldownOverlay": "Cooldown",
        "cooldownText": "CooldownText", "cooldownCircle": "CooldownCircle", "descriptionText": "Description",
        "upgradeButton": "UpgradeButton", "registerButton": "RegisterButton"}})
    return o


def skillbar_slot(kind):
    """A skillbar entry: icon, cooldown cover, amount badge and the key's caption."""
    o = slot(kind)
    o["children"] = [obj("Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)]), cooldown("Cooldown"),
                     overlay("AmountOverlay", 30, 38, 26, 18, [0, 0, 0, 0.6]),
                     label("HotkeyText", 2, 0, 20, 16, "", 12, 0)]
    o["components"].append({"type": "UISkillbarSlot", "fields": {
        "tooltip": kind, "dragAndDropable": kind, "image": "Icon", "button": kind, "cooldownOverlay": "Cooldown",
        "cooldownText": "CooldownText", "cooldownCircle": "CooldownCircle", "amountOverlay": "AmountOverlay",
        "amountText": "AmountOverlayText", "hotkeyText": "HotkeyText"}})
    return o


def skills():
    content = listing("SkillsContent", 10, 40, 460, 420)
    panel = window("SkillsPanel", 400, 100, 480, 500, "스킬",
                   [content, label("SkillExperienceCaption", 10, 466, 120, 26, "스킬 경험치", 16, 3),
                    label("SkillExperience", 130, 466, 200, 26, "", 16, 3)])
    yield holder("Skills", "UISkills", {"hotKey": "R", "slotTemplate": "SkillsSlot",
                                        "content": "SkillsContent", "skillExperienceText": "SkillExperience"}, panel)
    bar = listing("SkillbarPanel", 340, 594, 600, 56, axis=0, active=False)
    yield holder("Skillbar", "UISkillbar", {"slotTemplate": "SkillbarSlot",
                                            "content": "SkillbarPanel"}, bar)


def loot_slot():
    """A row of the loot window: icon, name, amount badge and its take button."""
    o = obj("UILootSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [280, 44]}}, image(TITLE),
                           tint(TITLE), {"type": "UIShowToolTip", "fields": {"tooltipTemplate": "UIToolTip"}}],
            [obj("Icon", [rect(2, 2, 40, 40), image([1, 1, 1, 0], raycast=False)]),
             overlay("AmountOverlay", 20, 26, 22, 16, [0, 0, 0, 0.6]),
             label("ItemName", 48, 0, 228, 44, "", 16, 3)])
    o["components"].append({"type": "UILootSlot", "fields": {
        "button": "UILootSlot", "tooltip": "UILootSlot", "image": "Icon", "nameText": "ItemName",
        "amountOverlay": "AmountOverlay", "amountText": "AmountOverlayText"}})
    return o


def loot():
    gold = obj("LootGoldSlot", [rect(10, 40, 280, 40), image(TITLE)],
               [label("LootGoldCaption", 8, 0, 80, 40, "골드", 16, 3), label("LootGold", 90, 0, 120, 40, "", 16, 3),
                button("LootGoldButton", 214, 4, 62, 32, "받기", 15)])
    content = listing("LootContent", 10, 86, 280, 230)
    panel = window("LootPanel", 490, 140, 300, 330, "전리품", [gold, content])
    yield obj("Loot", [{"type": "UILoot", "fields": {"panel": "LootPanel", "goldSlot": "LootGoldSlot",
                                                       "goldText": "LootGold", "itemSlotTemplate": "UILootSlot",
                                                       "content": "LootContent", "lootButton": "LootButton"}}],
              [panel, button("LootButton", 1180, 470, 90, 44, "줍기", 18, [0.45, 0.38, 0.15])])


def crafting_slot(kind):
    """An ingredient slot of the crafting window: the plain slot with its icon."""
    o = slot(kind)
    o["children"] = [obj("Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)])]
    o["components"].append({"type": "UICraftingIngredientSlot", "fields": {
        "tooltip": kind, "dragAndDropable": kind, "image": "Icon"}})
    return o


SLOT_BUILDERS = {"InventorySlot": inventory_slot, "TradingSlot": trading_slot, "EquipmentSlot": equipment_slot,
                 "SkillsSlot": skills_slot, "SkillbarSlot": skillbar_slot,
                 "CraftingIngredientSlot": crafting_slot}
# The grade materials' pictures the evolution area shows, named like the material items.
GRADE_MATERIAL_SPRITES = ["items/철광석", "items/마력의 결정"]


def equipment():
    content = listing("EquipmentContent", 10, 40, 240, 240, axis=0, wrap=4)
    # The equipment, its detail and the inventory side by side: items are dragged between them.
    panel = window("EquipmentPanel", 110, 120, 260, 300, "장비", [content])
    stats = listing("EquipmentStatLines", 10, 100, 300, 80, spacing=0)
    kanghwa = obj("EquipmentKanghwaPanel", [rect(10, 276, 145, 96), image([0.12, 0.13, 0.18])],
                  [label("EquipmentStoneCaption", 4, 2, 60, 22, "강화석", 15, 3),
                   label("EquipmentReqStone", 64, 2, 76, 22, "", 15, 5),
                   label("EquipmentGoldCaption", 4, 26, 60, 22, "골드", 15, 3),
                   label("EquipmentReqGold", 64, 26, 76, 22, "", 15, 5),
                   button("EquipmentKanghwaButton", 4, 54, 137, 36, "강화", 16)])
    jinhwa = obj("EquipmentJinhwaPanel", [rect(165, 276, 145, 96), image([0.12, 0.13, 0.18])],
                 [obj("EquipmentMaterial1Image", [rect(4, 2, 22, 22), image([1, 1, 1])]),
                  label("EquipmentMaterial1Amount", 30, 2, 110, 22, "", 15, 3),
                  obj("EquipmentMaterial2Image", [rect(4, 26, 22, 22), image([1, 1, 1])]),
                  label("EquipmentMaterial2Amount", 30, 26, 110, 22, "", 15, 3),
                  button("EquipmentJinhwaButton", 4, 54, 137, 36, "진화", 16)])
    fields = {"text_name": "EquipmentItemName", "text_nJinhwa": "EquipmentJinhwa",
              "text_reqLevel": "EquipmentReqLevel", "text_kanghwa": "EquipmentKanghwa",
              "text_reqKanghwaStone": "EquipmentReqStone", "text_reqKanghwaGold": "EquipmentReqGold",
              "text_reqMaterial1_amount": "EquipmentMaterial1Amount",
              "text_reqMaterial2_amount": "EquipmentMaterial2Amount", "item_image": "EquipmentItemImage",
              "img_reqMaterial1": "EquipmentMaterial1Image", "img_reqMaterial2": "EquipmentMaterial2Image",
              "kanghwaBtn": "EquipmentKanghwaButton", "jinhwaBtn": "EquipmentJinhwaButton",
              "closeBtn": "EquipmentDetailClose", "KanghwaPanel": "EquipmentKanghwaPanel",
              "JinhwaPanel": "EquipmentJinhwaPanel", "detail_slotTemplate": "UIItemInfoLine",
              "listItem_content": "EquipmentStatLines"}
    for i in range(1, 5):
        fields["text_opt%d" % i] = "EquipmentOpt%d" % i
    detail = obj("EquipmentDetailPanel", [rect(378, 100, 320, 380), image(PANEL),
                                          {"type": "EquipmentDetailInfo", "fields": fields}],
                 [obj("EquipmentItemImage", [rect(10, 10, 56, 56), image([1, 1, 1, 0])]),
                  label("EquipmentItemName", 76, 8, 200, 26, "", 18, 3),
                  button("EquipmentDetailClose", 284, 4, 32, 28, "X"),
                  label("EquipmentReqLevelCaption", 76, 36, 40, 22, "레벨", 15, 3),
                  label("EquipmentReqLevel", 116, 36, 40, 22, "", 15, 3),
                  label("EquipmentKanghwa", 160, 36, 60, 22, "", 15, 3),
                  label("EquipmentJinhwaCaption", 224, 36, 40, 22, "진화", 15, 3),
                  label("EquipmentJinhwa", 264, 36, 40, 22, "", 15, 3),
                  stats] + [label("EquipmentOpt%d" % i, 10, 184 + (i - 1) * 22, 300, 22, "", 15, 3)
                            for i in range(1, 5)] + [kanghwa, jinhwa], active=False)
    yield holder("Equipment", "UIEquipment", {"hotKey": "E",
                                              "slotTemplate": "EquipmentSlot", "content": "EquipmentContent",
                                              "detailInfoPanel": "EquipmentDetailPanel", "uiPopup": "Popup",
                                              "sprList": GRADE_MATERIAL_SPRITES},
                 obj("EquipmentWindows", [rect(0, 0, 0, 0)], [panel, detail]), panel="EquipmentPanel")


def item_info_line():
    """One stat line of an item's detail view."""
    return obj("UIItemInfoLine", [{"type": "RectTransform", "fields": {"sizeDelta": [250, 20]}}],
               [obj("Caption", [stretch(), {"type": "Label", "fields": {"fontSize": 15, "alignment": 3}}])])


def item_detail(prefix, x, y, price_caption, buttons, button_fields):
    """The detail view of one item (UIInventoryDetailItemInfo): icon, name, price, the
    equipment's level, enhancement, evolution, stat lines and options, or the amount."""
    info = obj(prefix + "ItemInfo", [rect(10, 130, 260, 110)],
               [label(prefix + "ReqLevelCaption", 0, 0, 50, 20, "레벨", 15, 3),
                label(prefix + "ReqLevel", 50, 0, 210, 20, "", 15, 3),
                label(prefix + "Kanghwa", 0, 20, 130, 20, "", 15, 3),
                label(prefix + "JinhwaCaption", 130, 20, 50, 20, "진화", 15, 3),
                label(prefix + "Jinhwa", 180, 20, 80, 20, "", 15, 3),
                obj(prefix + "StatLines", [rect(0, 42, 260, 68),
                                           layout(1, 0)])])
    options = obj(prefix + "OptionInfo", [rect(10, 244, 260, 84)],
                  [label(prefix + "Opt%d" % i, 0, (i - 1) * 21, 260, 20, "", 15, 3) for i in range(1, 5)])
    amount = obj(prefix + "AmountInfo", [rect(10, 130, 260, 24)],
                 [label(prefix + "AmountCaption", 0, 0, 60, 24, "수량", 16, 3),
                  label(prefix + "Amount", 60, 0, 200, 24, "", 16, 3)])
    fields = {"ItemInfoObj": prefix + "ItemInfo", "OptionInfoObj": prefix + "OptionInfo",
              "amountObj": prefix + "AmountInfo", "closeBtn": prefix + "DetailClose",
              "text_name": prefix + "ItemName", "text_sellPrice": prefix + "SellPrice",
              "text_amount": prefix + "Amount", "text_nJinhwa": prefix + "Jinhwa",
              "text_reqLevel": prefix + "ReqLevel", "text_kanghwa": prefix + "Kanghwa",
              "item_image": prefix + "ItemImage", "detail_slotTemplate": "UIItemInfoLine",
              "listItem_content": prefix + "StatLines"}
    fields.update(button_fields)
    for i in range(1, 5):
        fields["text_opt%d" % i] = prefix + "Opt%d" % i
    return obj(prefix + "DetailPanel", [rect(x, y, 280, 380), image(PANEL),
                                        {"type": "UIInventoryDetailItemInfo", "fields": fields}],
               [obj(prefix + "ItemImage", [rect(10, 10, 56, 56), image([1, 1, 1, 0])]),
                label(prefix + "ItemName", 76, 10, 160, 28, "", 18, 3),
                button(prefix + "DetailClose", 244, 4, 32, 28, "X"),
                label(prefix + "SellPriceCaption", 76, 40, 60, 24, price_caption, 15, 3),
                label(prefix + "SellPrice", 136, 40, 130, 24, "", 15, 3),
                info, options, amount] + buttons, active=False)


def inventory():
    content = listing("InventoryContent", 10, 40, 360, 300, axis=0, wrap=6)
    trash = slot("TrashSlot")
    trash["components"][0] = rect(10, 350, 56, 56)
    trash["children"] = [obj("TrashIcon", [stretch(4), image([1, 1, 1, 0], raycast=False)]),
                         overlay("TrashOverlay", 30, 38, 26, 18, [0, 0, 0, 0.6])]
    panel = window("InventoryPanel", 700, 120, 380, 420, "가방",
                   [content, trash, label("InventoryGoldCaption", 80, 366, 60, 24, "골드", 16, 3),
                    label("InventoryGold", 140, 366, 220, 24, "", 18, 5)])
    detail = item_detail("Inventory", 420, 120, "판매가",
                         [button("InventoryEquipButton", 10, 336, 84, 36, "장착", 16),
                          button("InventorySellButton", 98, 336, 84, 36, "판매", 16),
                          button("InventoryDropButton", 186, 336, 84, 36, "버리기", 16)],
                         {"equipmentBtn": "InventoryEquipButton", "sellBtn": "InventorySellButton",
                          "dropBtn": "InventoryDropButton"})
    yield holder("Inventory", "UIInventory", {"hotKey": "I",
                                              "slotTemplate": "InventorySlot", "content": "InventoryContent",
                                              "goldText": "InventoryGold", "trash": "TrashSlot",
                                              "trashImage": "TrashIcon", "trashOverlay": "TrashOverlay",
                                              "trashAmountText": "TrashOverlayText",
                                              "detailInfoPanel": "InventoryDetailPanel"},
                 obj("InventoryWindows", [rect(0, 0, 0, 0)], [panel, detail]), panel="InventoryPanel")
    ring = obj("RingSidePanel", [rect(540, 300, 200, 100), image(PANEL)],
               [label("RingSideText", 0, 4, 200, 30, "반지 위치", 17),
                button("RingLeftButton", 10, 44, 85, 44, "왼쪽", 16),
                button("RingRightButton", 105, 44, 85, 44, "오른쪽", 16)], active=False)
    yield holder("RingSideSelect", "UIRingSideSelect", {"leftBtn": "RingLeftButton",
                                                        "rightBtn": "RingRightButton"}, ring)


def text_input(name, x, y, w, h, text="", interactable=True):
    return obj(name, [rect(x, y, w, h), image([0.04, 0.05, 0.08]),
                      {"type": "InputField", "fields": {"text": text, "fontSize": 16,
                                                        "interactable": interactable}}])


def trading():
    yield request_popup("TradeRequest", "UIPlayerTradeRequest", "거래 요청")

    def offers(name, y):
        return obj(name, [rect(10, y, 360, 56), layout(0, 4)])

    panel = window("TradingPanel", 300, 120, 380, 420, "거래",
                   [label("TradeOtherCaption", 10, 40, 200, 24, "상대방", 16, 3),
                    label("TradeOtherStatus", 210, 40, 160, 24, "", 16, 5), offers("TradeOtherContent", 66),
                    label("TradeOtherGoldCaption", 10, 128, 60, 28, "골드", 16, 3),
                    text_input("TradeOtherGold", 70, 128, 300, 28, "0", False),
                    label("TradeMyCaption", 10, 176, 200, 24, "나", 16, 3),
                    label("TradeMyStatus", 210, 176, 160, 24, "", 16, 5), offers("TradeMyContent", 202),
                    label("TradeMyGoldCaption", 10, 264, 60, 28, "골드", 16, 3),
                    text_input("TradeMyGold", 70, 264, 300, 28, "0"),
                    button("TradeLock", 10, 360, 110, 44, "확정", 18),
                    button("TradeAccept", 135, 360, 110, 44, "수락", 18),
                    button("TradeCancel", 260, 360, 110, 44, "취소", 18)])
    yield holder("Trading", "UIPlayerTrading", {"slotTemplate": "TradingSlot",
                                                "otherContent": "TradeOtherContent",
                                                "otherStatusText": "TradeOtherStatus",
                                                "otherGoldInput": "TradeOtherGold", "myContent": "TradeMyContent",
                                                "myStatusText": "TradeMyStatus", "myGoldInput": "TradeMyGold",
                                                "lockButton": "TradeLock", "acceptButton": "TradeAccept",
                                                "cancelButton": "TradeCancel", "inventoryPanel": "InventoryPanel"},
                 panel)


def toggle(name, x, y, w, h, text):
    mark = obj(name + "Mark", [rect(4, 4, h - 8, h - 8), image([0.4, 0.8, 0.5], raycast=False)])
    box = obj(name + "Box", [rect(0, 0, h, h), image([0.04, 0.05, 0.08])], [mark])
    return obj(name, [rect(x, y, w, h), {"type": "Toggle", "fields": {"checkmark": name + "Mark"}}],
               [box, label(name + "Text", h + 6, 0, w - h - 6, h, text, 16, 3)])


def party_member_slot():
    """A row of the party window."""
    fields = {"icon": "MemberIcon", "nameText": "MemberName", "masterIndicatorImage": "MemberMaster",
              "levelText": "MemberLevel", "guildText": "MemberGuild", "actionButton": "MemberAction",
              "healthSlider": "MemberHealth", "manaSlider": "MemberMana"}
    return obj("UIPartyMemberSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [360, 56]}},
                                     image([0.12, 0.13, 0.18]), {"type": "UIPartyMemberSlot", "fields": fields}],
               [obj("MemberIcon", [rect(4, 4, 48, 48), image([1, 1, 1, 0], raycast=False)]),
                obj("MemberMaster", [rect(40, 0, 14, 14), image([0.95, 0.8, 0.2], raycast=False)]),
                label("MemberName", 58, 2, 140, 22, "", 16, 3), label("MemberLevel", 200, 2, 50, 22, "", 15, 3),
                label("MemberGuild", 58, 24, 140, 14, "", 12, 3),
                slider("MemberHealth", 58, 40, 130, 6, [0.8, 0.15, 0.15]),
                slider("MemberMana", 58, 48, 130, 6, [0.2, 0.35, 0.9]),
                button("MemberAction", 270, 10, 84, 36, "", 15)])


def party_hud_member_slot():
    """A member of the HUD's party list: a click targets it."""
    fields = {"backgroundButton": "UIPartyHUDMemberSlot", "icon": "HudMemberIcon", "nameText": "HudMemberName",
              "masterIndicatorImage": "HudMemberMaster", "healthSlider": "HudMemberHealth",
              "healthDistanceImage": "HudMemberHealthDistance", "manaSlider": "HudMemberMana",
              "manaDistanceImage": "HudMemberManaDistance"}
    return obj("UIPartyHUDMemberSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [200, 44]}},
                                        image(PANEL), tint(PANEL),
                                        {"type": "UIPartyHUDMemberSlot", "fields": fields}],
               [obj("HudMemberIcon", [rect(2, 2, 40, 40), image([1, 1, 1, 0], raycast=False)]),
                obj("HudMemberMaster", [rect(32, 0, 10, 10), image([0.95, 0.8, 0.2], raycast=False)]),
                label("HudMemberName", 46, 2, 150, 18, "", 14, 3),
                slider("HudMemberHealth", 46, 24, 150, 7, [0.8, 0.15, 0.15]),
                obj("HudMemberHealthDistance", [rect(46, 24, 150, 7), image([0, 0, 0, 0], raycast=False)]),
                slider("HudMemberMana", 46, 34, 150, 7, [0.2, 0.35, 0.9]),
                obj("HudMemberManaDistance", [rect(46, 34, 150, 7), image([0, 0, 0, 0], raycast=False)])])


# Opacity of a party member in the HUD by distance ratio: full nearby, faint beyond the range.
PARTY_ALPHA_CURVE = [[0, 1], [0.7, 1], [1, 0.5], [1.5, 0.35]]


def party():
    content = listing("PartyMemberContent", 10, 76, 360, 300)
    panel = window("PartyPanel", 440, 120, 380, 470, "파티",
                   [label("PartyCurrent", 10, 40, 40, 28, "0", 18, 5), label("PartySlash", 50, 40, 20, 28, "/", 18),
                    label("PartyMaximum", 70, 40, 40, 28, "8", 18, 3), content,
                    toggle("PartyExperienceShare", 10, 386, 170, 30, "경험치 분배"),
                    toggle("PartyGoldShare", 190, 386, 170, 30, "골드 분배")])
    yield holder("Party", "UIParty", {"hotKey": "P",
                                      "currentCapacityText": "PartyCurrent", "maximumCapacityText": "PartyMaximum",
                                      "slotTemplate": "UIPartyMemberSlot", "memberContent": "PartyMemberContent",
                                      "experienceShareToggle": "PartyExperienceShare",
                                      "goldShareToggle": "PartyGoldShare"}, panel)
    yield request_popup("PartyInvite", "UIPartyInvite", "파티 초대")


def party_hud():
    """The HUD's list of the other party members, drawn under every window."""
    hud_list = listing("PartyHudPanel", 10, 260, 200, 360, active=False)
    yield holder("PartyHUD", "UIPartyHUD", {"slotTemplate": "UIPartyHUDMemberSlot",
                                            "memberContent": "PartyHudPanel", "alphaCurve": PARTY_ALPHA_CURVE},
                 hud_list)


def request_popup(prefix, component, caption):
    """A pending request from another player: who asks, accept and decline."""
    panel = obj(prefix + "Panel", [rect(440, 200, 400, 140), image(PANEL)],
                [label(prefix + "Name", 10, 8, 380, 30, "", 20), label(prefix + "Text", 10, 40, 380, 30, caption, 17),
                 button(prefix + "Accept", 80, 84, 110, 44, "수락", 18),
                 button(prefix + "Decline", 210, 84, 110, 44, "거절", 18)], active=False)
    return holder(prefix, component, {"nameText": prefix + "Name",
                                      "acceptButton": prefix + "Accept", "declineButton": prefix + "Decline"}, panel)


def guild_member_slot():
    """A row of the guild window."""
    fields = {"onlineStatusImage": "GuildMemberOnline", "nameText": "GuildMemberName",
              "levelText": "GuildMemberLevel", "rankText": "GuildMemberRank", "promoteButton": "GuildMemberPromote",
              "demoteButton": "GuildMemberDemote", "kickButton": "GuildMemberKick"}
    return obj("UIGuildMemberSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [440, 34]}},
                                     image([0.12, 0.13, 0.18]), {"type": "UIGuildMemberSlot", "fields": fields}],
               [obj("GuildMemberOnline", [rect(6, 11, 12, 12), image([0.5, 0.5, 0.5], raycast=False)]),
                label("GuildMemberName", 24, 0, 130, 34, "", 16, 3), label("GuildMemberLevel", 154, 0, 40, 34, "", 15),
                label("GuildMemberRank", 194, 0, 70, 34, "", 15),
                button("GuildMemberPromote", 266, 3, 56, 28, "승급", 14),
                button("GuildMemberDemote", 324, 3, 56, 28, "강등", 14),
                button("GuildMemberKick", 382, 3, 56, 28, "추방", 14)])


def guild():
    content = listing("GuildMemberContent", 10, 160, 440, 260, spacing=3)
    panel = window("GuildPanel", 400, 100, 460, 480, "길드",
                   [label("GuildName", 10, 40, 250, 28, "", 20, 3), label("GuildMaster", 10, 70, 250, 24, "", 16, 3),
                    label("GuildCurrent", 340, 40, 40, 28, "0", 18, 5), label("GuildSlash", 380, 40, 20, 28, "/", 18),
                    label("GuildMaximum", 400, 40, 50, 28, "50", 18, 3),
                    text_input("GuildNotice", 10, 100, 290, 30, "", False),
                    button("GuildNoticeEdit", 306, 100, 70, 30, "수정", 15),
                    button("GuildNoticeSet", 380, 100, 70, 30, "등록", 15), content,
                    button("GuildLeave", 340, 430, 110, 40, "탈퇴", 16)])
    yield holder("Guild", "UIGuild", {"hotKey": "G", "nameText": "GuildName",
                                      "masterText": "GuildMaster", "currentCapacityText": "GuildCurrent",
                                      "maximumCapacityText": "GuildMaximum", "noticeInput": "GuildNotice",
                                      "noticeEditButton": "GuildNoticeEdit", "noticeSetButton": "GuildNoticeSet",
                                      "slotTemplate": "UIGuildMemberSlot", "memberContent": "GuildMemberContent",
                                      "leaveButton": "GuildLeave"}, panel)
    yield request_popup("GuildInvite", "UIGuildInvite", "길드 초대")
    manage = obj("NpcGuildPanel", [rect(440, 420, 400, 130), image(PANEL)],
                 [label("NpcGuildCaption", 10, 6, 200, 26, "길드 창설", 18, 3),
                  label("NpcGuildPrice", 210, 6, 180, 26, "", 16, 5),
                  text_input("NpcGuildName", 10, 40, 380, 30),
                  button("NpcGuildCreate", 10, 80, 180, 40, "창설", 16),
                  button("NpcGuildTerminate", 210, 80, 180, 40, "해체", 16)], active=False)
    yield holder("NpcGuildManagement", "UINpcGuildManagement",
                 {"createPriceText": "NpcGuildPrice", "createNameInput": "NpcGuildName",
                  "createButton": "NpcGuildCreate", "terminateButton": "NpcGuildTerminate"}, manage)


def quest_slot():
    """A quest of the log: its description."""
    return obj("UIQuestSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [380, 120]}},
                               image([0.12, 0.13, 0.18]),
                               {"type": "UIQuestSlot", "fields": {"descriptionText": "QuestDescription"}}],
               [obj("QuestDescription", [stretch(6), {"type": "Label", "fields": {
                   "text": "", "fontSize": 14, "alignment": 0, "wrap": True}}])])


def npc_quest_slot():
    """A quest the NPC offers or takes back: its description and the accept or hand-in button."""
    return obj("UINpcQuestSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [380, 130]}},
                                  image([0.12, 0.13, 0.18]),
                                  {"type": "UINpcQuestSlot", "fields": {"descriptionText": "NpcQuestDescription",
                                                                        "actionButton": "NpcQuestAction"}}],
               [label("NpcQuestDescription", 6, 4, 280, 122, "", 14, 0),
                button("NpcQuestAction", 296, 44, 78, 40, "", 16)])


def quests():
    content = listing("QuestContent", 10, 40, 380, 400)
    yield holder("Quests", "UIQuests", {"hotKey": "Q", "content": "QuestContent",
                                        "slotTemplate": "UIQuestSlot"},
                 window("QuestsPanel", 440, 100, 400, 460, "퀘스트", [content]))
    status = obj("QuestStatusPanel", [rect(440, 620, 400, 26), image([0, 0, 0, 0.4], raycast=False)],
                 [label("QuestStatusText", 6, 0, 388, 26, "", 15, 3)], active=False)
    yield holder("QuestStatus", "UIQuestStatus", {"questStatus": "QuestStatusText"},
                 status)
    npc_content = listing("NpcQuestContent", 10, 40, 380, 300)
    yield holder("NpcQuests", "UINpcQuests", {"slotTemplate": "UINpcQuestSlot",
                                              "content": "NpcQuestContent"},
                 window("NpcQuestsPanel", 440, 100, 400, 360, "퀘스트", [npc_content]))


def chat(component):
    """A map scene's chat window, on a canvas of its own under the HUD's: each scene brings its
    own (its history starts empty), holding the map server's path (UIChat) or the master's
    (UIChat_AddOn)."""
    line = obj("ChatLineTemplate", [{"type": "RectTransform", "fields": {"sizeDelta": [400, 20]}},
                                    {"type": "Label", "fields": {"text": "", "fontSize": 15, "alignment": 3}}],
               active=False)
    content = obj("ChatContent", [stretch(4), layout(1, 2)], [line])
    # Above the shortcut row, which would cover the input.
    panel = obj("ChatPanel", [rect(640, 384, 410, 200), image([0.05, 0.06, 0.09, 0.6])],
                [obj("ChatScroll", [rect(0, 0, 410, 160), {"type": "RectMask"}], [content]),
                 text_input("ChatInput", 4, 164, 320, 32), button("ChatSend", 328, 164, 78, 32, "전송", 16)],
                active=False)
    window = holder("Chat", component, {"messageInput": "ChatInput", "sendButton": "ChatSend",
                                        "content": "ChatContent", "scrollRect": "ChatScroll",
                                        "textTemplate": "ChatLineTemplate"}, panel)
    return obj("ChatCanvas", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortingOrder": 4}},
                              {"type": "KelUiDestroyer"}], [window])


def crafting():
    content = listing("CraftingIngredients", 10, 44, 360, 56, axis=0)
    result = obj("CraftingResult", [rect(160, 130, 64, 64), image([0.16, 0.18, 0.24]),
                                    {"type": "UIShowToolTip", "fields": {"tooltipTemplate": "UIToolTip"}}],
                 [obj("CraftingResultIcon", [stretch(4), image([1, 1, 1, 0], raycast=False)])])
    # Beside the inventory, whose slots are dragged in.
    panel = window("CraftingPanel", 300, 140, 380, 280, "제작",
                   [content, label("CraftingArrow", 160, 104, 64, 24, "▼", 18), result,
                    button("CraftingButton", 130, 214, 120, 44, "제작", 18)])
    yield holder("Crafting", "UICrafting", {"hotKey": "C",
                                            "ingredientSlotTemplate": "CraftingIngredientSlot",
                                            "ingredientContent": "CraftingIngredients",
                                            "resultSlotImage": "CraftingResultIcon",
                                            "resultSlotToolTip": "CraftingResult", "craftButton": "CraftingButton"},
                 panel)


def npc_trading_slot():
    """A good of the NPC shop: its icon; a click selects it."""
    o = obj("UINpcTradingSlot", [{"type": "RectTransform", "fields": {"sizeDelta": [56, 56]}}, image(TITLE),
                                 tint(TITLE),
                                 {"type": "UIShowToolTip", "fields": {"tooltipTemplate": "UIToolTip"}}],
            [obj("Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)])])
    o["components"].append({"type": "UINpcTradingSlot", "fields": {
        "tooltip": "UINpcTradingSlot", "button": "UINpcTradingSlot", "image": "Icon"}})
    return o


def placed_slot(kind, x, y, dropable=True):
    """A drag-and-drop slot of the HUD itself (not a list copy) with its icon."""
    o = slot(kind)
    o["components"][0] = rect(x, y, 56, 56)
    if not dropable:
        o["components"][3]["fields"]["dropable"] = False
    o["children"] = [obj(kind + "Icon", [stretch(4), image([1, 1, 1, 0], raycast=False)])]
    return o


def npc():
    """The NPC dialogue with a button per service (the offered ones close ranks), the shop
    and the pet revival."""
    services = [("NpcTradingButton", "상점"), ("NpcTeleportButton", ""), ("NpcQuestsButton", "퀘스트"),
                ("NpcGuildButton", "길드 관리"), ("NpcPetReviveButton", "펫 부활")]
    dialogue = window("NpcDialoguePanel", 440, 120, 400, 400, "대화",
                      [obj("NpcWelcome", [rect(10, 40, 380, 100), {"type": "Label", "fields": {
                          "text": "", "fontSize": 17, "alignment": 0, "wrap": True}}])] +
                      [obj("NpcServices", [rect(60, 150, 280, 232),
                                           layout(1, 8)],
                           [button(name, 0, 0, 280, 40, text, 17) for name, text in services])])
    yield holder("NpcDialogue", "UINpcDialogue",
                 {"welcomeText": "NpcWelcome", "tradingButton": "NpcTradingButton",
                  "teleportButton": "NpcTeleportButton", "questsButton": "NpcQuestsButton",
                  "guildButton": "NpcGuildButton", "petReviveButton": "NpcPetReviveButton",
                  "npcTradingPanel": "NpcTradingPanel", "npcQuestPanel": "NpcQuestsPanel",
                  "npcGuildPanel": "NpcGuildPanel", "npcPetRevivePanel": "NpcPetRevivePanel",
                  "inventoryPanel": "InventoryPanel"}, dialogue)

    def trade_row(prefix, slot_object, y, caption):
        return [label(prefix + "Caption", 10, y, 56, 56, caption, 16, 3), slot_object,
                text_input(prefix + "Amount", 136, y, 100, 26, "1"),
                label(prefix + "Costs", 136, y + 30, 100, 26, "0", 15, 3),
                button(prefix + "Button", 250, y + 8, 120, 40, caption, 16)]

    goods = listing("NpcTradingContent", 10, 40, 360, 184, axis=0, wrap=6)
    shop = window("NpcTradingPanel", 20, 120, 380, 370, "상점",
                  [goods] + trade_row("NpcBuy", placed_slot("NpcBuySlot", 70, 232, dropable=False), 232, "구매") +
                  trade_row("NpcSell", placed_slot("NpcSellSlot", 70, 300), 300, "판매"))
    detail = item_detail("NpcTrading", 410, 120, "구매가",
                         [button("NpcTradingEquipButton", 10, 336, 84, 36, "장착", 16)],
                         {"equipmentBtn": "NpcTradingEquipButton"})
    yield holder("NpcTrading", "UINpcTrading",
                 {"slotTemplate": "UINpcTradingSlot", "content": "NpcTradingContent",
                  "buySlot": "NpcBuySlot", "buySlotImage": "NpcBuySlotIcon", "buyAmountInput": "NpcBuyAmount",
                  "buyCostsText": "NpcBuyCosts", "buyButton": "NpcBuyButton", "sellSlot": "NpcSellSlot",
                  "sellSlotImage": "NpcSellSlotIcon", "sellAmountInput": "NpcSellAmount",
                  "sellCostsText": "NpcSellCosts", "sellButton": "NpcSellButton",
                  "detailInfoPanel": "NpcTradingDetailPanel"},
                 obj("NpcTradingWindows", [rect(0, 0, 0, 0)], [shop, detail]), panel="NpcTradingPanel")

    revive = window("NpcPetRevivePanel", 20, 120, 380, 200, "펫 부활",
                    [placed_slot("NpcPetReviveSlot", 20, 50),
                     label("NpcPetReviveCostsCaption", 90, 50, 100, 26, "부활 비용", 16, 3),
                     label("NpcPetReviveCosts", 190, 50, 170, 26, "0", 16, 3),
                     button("NpcReviveButton", 130, 130, 120, 44, "부활", 17)])
    yield holder("NpcPetRevive", "UINpcPetRevive",
                 {"itemSlot": "NpcPetReviveSlot", "itemSlotImage": "NpcPetReviveSlotIcon",
                  "costsText": "NpcPetReviveCosts", "reviveButton": "NpcReviveButton"}, revive)
# The item mall's product buttons, in the store's catalogue order: product id and caption.
MALL_PRODUCTS = [("zarvo_low_equip4", "하급 장비 상자"), ("zarvo_mid_equip4", "중급 장비 상자"),
                 ("zarvo_gold_10000", "골드 10,000"), ("zarvo_gold_52000", "골드 52,000"),
                 ("zarvo_gold_1000000", "골드 1,000,000"), ("zarvo_kanghwa_20", "강화석 20개"),
                 ("zarvo_kanghwa_100", "강화석 100개"), ("zarvo_teleport_100", "순간이동 주문서 100장")]


def mall():
    buttons = []
    for i, (product, text) in enumerate(MALL_PRODUCTS):
        b = button("MallProduct%d" % i, 12 + (i % 2) * 204, 44 + (i // 2) * 56, 196, 48, text, 16)
        b["components"].append({"type": "UIIAPProduct", "fields": {"m_ProductID": product}})
        buttons.append(b)
    panel = window("ItemMallPanel", 420, 150, 420, 280, "상점", buttons)
    yield obj("ItemMall", [{"type": "InAppPurchaser", "fields": {"uiproductids": [b["name"] for b in buttons]}},
                           {"type": "UIItemMall", "fields": {"panel": "ItemMallPanel"}}], [panel])


def popups():
    popup = obj("PopupPanel", [rect(440, 260, 400, 180), image([0.1, 0.1, 0.16])],
                [label("PopupMessage", 12, 10, 376, 110, "", 18), button("PopupClose", 150, 128, 100, 40, "확인")],
                active=False)
    yield holder("Popup", "UIPopup", {"messageText": "PopupMessage",
                                      "closeButton": "PopupClose"}, popup)
    dialog = obj("DialogPanel", [rect(440, 260, 400, 180), image([0.1, 0.1, 0.16])],
                 [label("DialogMessage", 12, 10, 376, 110, "", 18), button("DialogOk", 80, 128, 100, 40, "확인"),
                  button("DialogCancel", 220, 128, 100, 40, "취소")], active=False)
    yield holder("Dialog", "UIPopupDialog", {"messageText": "DialogMessage",
                                             "okButton": "DialogOk", "cancelButton": "DialogCancel"}, dialog)
    yield obj("Console", [{"type": "GUIConsole", "fields": {"height": 25, "developmentBuild": False}}])


def hud():
    children = []
    for part in (bars, party_hud, character_sheet, target_and_pet, shortcuts, minimap_and_teleport, inventory,
                 trading, equipment, party, guild, quests, skills, loot,
                 crafting, npc, mall, popups):
        children.extend(part())
    return obj("InGameHUD", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortingOrder": 5}},
                             {"type": "InGameUIHandler", "fields": {"inGameUICanvas": "InGameHUD"}},
                             {"type": "KelUiDestroyer"}], children)


def joystick():
    knob = obj("StickKnob", [rect(0, 0, 70, 70), image([0.85, 0.85, 0.9, 0.6], raycast=False)])
    stick = obj("Stick", [rect(40, 470, 200, 200), image([0.2, 0.22, 0.3, 0.35]),
                          {"type": "TouchJoystick", "fields": {"knob": "StickKnob"}}], [knob])
    return obj("InGameJoystick", [{"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "sortingOrder": 4}},
                                  {"type": "InGameJoystickHandler", "fields": {"inGameJoystickCanvas": "InGameJoystick"}},
                                  {"type": "KelUiDestroyer"}], [stick])


SLOT_KINDS = ["InventorySlot", "EquipmentSlot", "TrashSlot", "SkillbarSlot", "SkillsSlot", "NpcSellSlot",
              "TradingSlot", "CraftingIngredientSlot", "NpcPetReviveSlot"]


def slot(kind):
    """A drag-and-drop slot of one kind (its tag): icon, tooltip holder, amount label."""
    o = obj(kind, [rect(0, 0, 56, 56), image([0.16, 0.18, 0.24]),
                   {"type": "Button", "fields": {"normalColor": [0.16, 0.18, 0.24],
                                                 "highlightedColor": [0.2, 0.22, 0.29],
                                                 "pressedColor": [0.12, 0.14, 0.18],
                                                 "disabledColor": [0.16, 0.18, 0.24]}},
                   {"type": "UIDragAndDropable", "fields": {"dragImageTemplate": "UIDragImage"}},
                   {"type": "UIShowToolTip", "fields": {"tooltipTemplate": "UIToolTip"}}],
            [label(kind + "Amount", 2, 36, 52, 18, "", 14, 8)])
    o["tag"] = kind
    return o


def names(o):
    yield o["name"]
    for child in o.get("children", []):
        yield from names(child)


def write(name, template):
    # References name objects, so every name of the template is unique.
    seen = list(names(template))
    duplicates = sorted({n for n in seen if seen.count(n) > 1})
    assert not duplicates, duplicates
    path = os.path.join(ROOT, name + ".json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(template, f, ensure_ascii=False, indent=2)
        f.write("\n")


ELEMENT_COLOURS = {"Fire": (220, 80, 40), "Ice": (90, 170, 230), "Lightning": (230, 210, 60),
                   "Poison": (110, 190, 70), "Normal": (180, 180, 190)}


def write_png(path, size, pixel):
    raw = b"".join(b"\x00" + bytes(c for x in range(size) for c in pixel(x, y)) for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def skill_icons():
    """A round badge per skill: the element's colour, a lighter ring, a mark by the kind."""
    for path in sorted(glob.glob(os.path.join(CONTENT, "templates", "skills", "*.json"))):
        with open(path, encoding="utf-8") as f:
            skill = json.load(f)
        if not skill.get("image"):
            continue
        base = ELEMENT_COLOURS.get(skill.get("skillType", "Normal"), ELEMENT_COLOURS["Normal"])
        if "Buff" in skill.get("type", ""):
            base = (200, 160, 230)
        elif "Heal" in skill.get("type", ""):
            base = (120, 220, 150)
        size, half = 32, 15.5

        def pixel(x, y, base=base):
            d = ((x - half) ** 2 + (y - half) ** 2) ** 0.5
            if d > 15:
                return (0, 0, 0, 0)
            if d > 12.5:
                return tuple(min(255, c + 50) for c in base) + (255,)
            shade = 1.0 - 0.35 * (y / size)
            return tuple(int(c * shade) for c in base) + (255,)

        write_png(os.path.join(CONTENT, "sprites", skill["image"] + ".png"), size, pixel)


# An item icon's colour by a word of its image name (first match), and its shape by its
# template's type or equipment category.
ITEM_COLOURS = [("Greater", (235, 120, 60)), ("Healing", (215, 50, 50)), ("Crystal", (160, 90, 220)),
                ("Mana", (60, 110, 225)), ("Iron", (150, 155, 165)), ("Leather", (150, 100, 55)),
                ("Silver", (205, 210, 220)), ("Legend", (235, 190, 60)), ("Unique", (225, 150, 60)),
                ("Rare", (80, 150, 235)), ("Magic", (120, 200, 240)), ("Slime", (110, 200, 90)),
                ("Wolf", (140, 140, 150)), ("Enhance", (110, 200, 220)), ("Pet", (190, 140, 80))]


def item_shape(item):
    kind, category = item.get("type", ""), item.get("category", "")
    if kind == "PotionItem":
        return "flask"
    if category.startswith("Weapon"):
        return {"WeaponBow": "bow", "WeaponStaff": "staff"}.get(category, "blade")
    if category in ("Ring", "Earring", "Necklace"):
        return "ring"
    if category in ("Helmat", "Boots", "Glove", "Pants", "Belt"):
        return category
    if kind == "EquipmentItem":
        return "plate"
    if "Scroll" in kind or "Letter" in item.get("image", ""):
        return "scroll"
    return "gem"


def inside(shape, x, y):
    """Whether pixel (x, y) of a 32 x 32 icon belongs to the shape."""
    cx, cy = x - 15.5, y - 15.5
    u, v = (cx - cy) / 2, (cx + cy) / 2  # along and across the rising diagonal
    if shape == "flask":
        return (cx * cx + (cy - 5) ** 2 <= 100) or (abs(cx) <= 3.5 and -12 <= cy <= -4)
    if shape == "blade":
        return ((abs(v) <= 1.6 and -4 <= u <= 11) or (abs(u + 5) <= 1.1 and abs(v) <= 5) or
                (abs(v) <= 1.1 and -10 <= u <= -6) or (u + 11) ** 2 + v * v <= 3)
    if shape == "bow":
        d = ((cx - 6) ** 2 + cy * cy) ** 0.5
        return (11 <= d <= 14 and cx <= 4) or (abs(cx + 4.5) <= 1 and abs(cy) <= 11)
    if shape == "staff":
        return (abs(v) <= 1.3 and -11 <= u <= 7) or ((cx - 8) ** 2 + (cy + 8) ** 2 <= 20)
    if shape == "ring":
        d = (cx * cx + cy * cy) ** 0.5
        return 7 <= d <= 11 or (cx * cx + (cy + 11) ** 2 <= 9)
    if shape == "Helmat":
        return cy <= 6 and cx * cx + (cy - 6) ** 2 <= 144 or (abs(cx) <= 13 and 5 <= cy <= 8)
    if shape == "Boots":
        return (abs(cx + 3) <= 5 and -11 <= cy <= 11) or (3 <= cy <= 11 and -8 <= cx <= 11)
    if shape == "Glove":
        return (abs(cx) <= 7 and -3 <= cy <= 11) or (-12 <= cy <= -3 and abs(cx) <= 7 and int(cx + 8) % 4 != 3)
    if shape == "Pants":
        return abs(cx) <= 10 and -11 <= cy <= 12 and not (abs(cx) <= 1.5 and cy > -4)
    if shape == "Belt":
        return (abs(cy) <= 4 and abs(cx) <= 14) and not (abs(cx) <= 2 and abs(cy) <= 1.5)
    if shape == "plate":
        return abs(cx) <= 11 - max(0, cy - 4) * 0.6 and -11 <= cy <= 12
    if shape == "scroll":
        return abs(cx) <= 10 and abs(cy) <= 12 and not (abs(cx) <= 7 and abs(cy) <= 9 and (y % 4) == 0)
    return abs(cx) + abs(cy) <= 13  # gem


def item_icons():
    """A 32 x 32 icon per item template's image (content/sprites/<image>.png): its shape in
    its colour, lit from the top left, with a dark outline."""
    for path in sorted(glob.glob(os.path.join(CONTENT, "templates", "items", "*.json"))):
        with open(path, encoding="utf-8") as f:
            item = json.load(f)
        image_name = item.get("image", "")
        if not image_name:
            continue
        base = next((c for word, c in ITEM_COLOURS if word in image_name), (190, 190, 200))
        shape = item_shape(item)

        def pixel(x, y, base=base, shape=shape):
            if inside(shape, x, y):
                shade = 1.25 - 0.5 * (x + y) / 62
                return tuple(max(0, min(255, int(c * shade))) for c in base) + (255,)
            if any(inside(shape, x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                return (20, 20, 26, 255)
            return (0, 0, 0, 0)

        write_png(os.path.join(CONTENT, "sprites", image_name + ".png"), 32, pixel)


if __name__ == "__main__":
    skill_icons()
    item_icons()
    write("InGameHUD", hud())
    write("InGameJoystick", joystick())
    write("ChatWindow", chat("UIChat"))
    write("MasterChatWindow", chat("UIChat_AddOn"))
    for kind in SLOT_KINDS:
        write(kind, SLOT_BUILDERS.get(kind, slot)(kind))
    write("UIItemInfoLine", item_info_line())
    write("UILootSlot", loot_slot())
    write("UIPartyMemberSlot", party_member_slot())
    write("UIPartyHUDMemberSlot", party_hud_member_slot())
    write("UIGuildMemberSlot", guild_member_slot())
    write("UIQuestSlot", quest_slot())
    write("UINpcQuestSlot", npc_quest_slot())
    write("UINpcTradingSlot", npc_trading_slot())
