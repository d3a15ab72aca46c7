/*
 * Turns an item's fields into display strings, and writes strings and icons into widgets.
 * StatLines only builds a list; the caller keeps it and hands it to ShowLines, which creates the
 * line objects. The icon methods write both the filled and the empty case, so a widget reused for
 * another slot does not keep the earlier item's look.
 */
#include "ui/items/ItemTexts.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/widgets/Image.hpp"
#include "ui/kit/UIShowToolTip.hpp"
#include "ui/kit/UIText.hpp"
#include "ui/kit/UIUtils.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/tables/csOptionItem.hpp"

namespace zarvo {

std::string ItemTexts::GetItemNameWithOption(const std::string& name, std::int32_t jinhwa) {
    static const char* const kPrefixes[] = {"매직 ", "레어 ", "유니크 ", "레전드 "};
    // Keeps jinhwa - 1 inside the four prefixes: level 1 reads entry 0 and level 4 entry 3. The
    // prefixes end in a space, so the name follows directly.
    if (jinhwa < 1 || jinhwa > 4) return name;
    return kPrefixes[jinhwa - 1] + name;
}

std::vector<std::string> ItemTexts::StatLines(const ItemSlot& slot) {
    const Item& it = slot.item;
    // The cast also gives null when the item has no template, so such a slot yields an empty list
    // as well.
    const auto* equipment = dynamic_cast<const EquipmentItem*>(it.data());
    if (!equipment) return {};
    const auto percent = [](float fraction) { return UIText::General(fraction * 100.0f); };
    // The value only decides whether the line appears; the text is already complete, with its
    // unit.
    struct Line {
        double value;
        std::string text;
    };
    // The array's order is the display order. The first four values add the template's bonus and
    // the item's own kanghwa_ and mgc_ parts: 10 + 5 + 2 shows 17. A new line needs the same
    // expression in its value and its text, or the test and the display would disagree.
    const Line lines[] = {
        {double(equipment->damageBonus + it.kanghwa_damageBonus + it.mgc_damage),
         "공격력: " + std::to_string(equipment->damageBonus + it.kanghwa_damageBonus + it.mgc_damage)},
        {double(equipment->defenseBonus + it.kanghwa_defenseBonus + it.mgc_defense),
         "방어력: " + std::to_string(equipment->defenseBonus + it.kanghwa_defenseBonus + it.mgc_defense)},
        {double(equipment->healthBonus + it.kanghwa_healthBonus + it.mgc_health),
         "생명력: " + std::to_string(equipment->healthBonus + it.kanghwa_healthBonus + it.mgc_health)},
        {double(equipment->manaBonus + it.kanghwa_manaBonus + it.mgc_mana),
         "마법력: " + std::to_string(equipment->manaBonus + it.kanghwa_manaBonus + it.mgc_mana)},
        {double(it.mgc_fire_damage), "화염공격력: " + std::to_string(it.mgc_fire_damage)},
        {double(it.mgc_ice_damage), "냉기공격력: " + std::to_string(it.mgc_ice_damage)},
        {double(it.mgc_lightening_damage), "전격공격력: " + std::to_string(it.mgc_lightening_damage)},
        {double(it.mgc_poison_damage), "맹독공격력: " + std::to_string(it.mgc_poison_damage)},
        {it.mgc_damage_prop, "공격력 증가율: " + percent(it.mgc_damage_prop) + "%"},
        {it.mgc_defense_prop, "방어력 증가율: " + percent(it.mgc_defense_prop) + "%"},
        {it.mgc_health_prop, "생명력 증가율: " + percent(it.mgc_health_prop) + "%"},
        {it.mgc_mana_prop, "마법력 증가율: " + percent(it.mgc_mana_prop) + "%"},
        {equipment->blockChanceBonus + it.mgc_bc_prop,
         "블러킹 찬스: " + percent(equipment->blockChanceBonus + it.mgc_bc_prop) + "%"},
        {equipment->criticalChanceBonus + it.mgc_cc_prop,
         "크리티컬 찬스:" + percent(equipment->criticalChanceBonus + it.mgc_cc_prop) + "%"},
        {it.mgc_goldpop_prop, "골드 수집율:" + percent(it.mgc_goldpop_prop) + "% 증가"},
        {double(it.mgc_damage_level), "레벨당 공격력: +" + std::to_string(it.mgc_damage_level)},
        {double(it.mgc_defense_level), "레벨당 방어력: +" + std::to_string(it.mgc_defense_level)},
        {double(it.mgc_health_level), "레벨당 생명력: +" + std::to_string(it.mgc_health_level)},
        {double(it.mgc_mana_level), "레벨당 마법력: +" + std::to_string(it.mgc_mana_level)},
        {it.mgc_attackspeed, "공격속도: +" + percent(it.mgc_attackspeed) + "%"},
        {it.mgc_fire_rest_prop, "화염 저항: " + percent(it.mgc_fire_rest_prop) + "%"},
        {it.mgc_ice_rest_prop, "냉기 저항: " + percent(it.mgc_ice_rest_prop) + "%"},
        {it.mgc_poison_rest_prop, "맹독 저항: " + percent(it.mgc_poison_rest_prop) + "%"},
        {it.mgc_lightening_rest_prop, "전격 저항: " + percent(it.mgc_lightening_rest_prop) + "%"},
        {it.mgc_bloodsteal, "피흡: +" + percent(it.mgc_bloodsteal) + "%"},
    };
    std::vector<std::string> shown;
    // Percentages are tested as raw fractions, before formatting. Zero and negative values are
    // both left out, so the result may be empty even for equipment.
    for (const Line& line : lines)
        if (line.value > 0) shown.push_back(line.text);
    return shown;
}

// An opt of 3 reads row 2, and 0 passes -1, which stands for no option.
std::string ItemTexts::OptionText(std::int32_t opt) { return csOptionItem::GetOptionString(opt - 1); }

void ItemTexts::ShowIcon(engine::Image* image, const ItemSlot* slot) {
    if (!image) return;
    // A slot whose item has no template is treated like no slot at all.
    const ScriptableItem* data = slot ? slot->item.data() : nullptr;
    // Zero alpha hides the image without deactivating its object, so the slot keeps its place.
    image->color = data ? engine::Color::White() : engine::Color(1, 1, 1, 0);
    UIUtils::SetSprite(image, data ? UIUtils::IconPath(data->image) : std::string());
}

void ItemTexts::ShowInSlot(UIShowToolTip* tooltip, engine::Image* image, const ScriptableItem* data, std::string tip) {
    if (tooltip) {
        // Switches the tooltip only when its state differs, so repeated refreshes of an unchanged
        // slot do not call SetEnabled again.
        if (tooltip->Enabled() != (data != nullptr)) tooltip->SetEnabled(data != nullptr);
        tooltip->text = data ? std::move(tip) : std::string();
    }
    if (image) image->color = data ? engine::Color::White() : engine::Color::Clear();
    UIUtils::SetSprite(image, data ? UIUtils::IconPath(data->image) : "");
}

void ItemTexts::ShowLines(const std::vector<std::string>& lines, const std::string& lineTemplate,
                          engine::GameObject* content) {
    if (!content) return;
    // Old lines are reused and surplus ones go with the balancing, so a shorter list leaves no
    // text of a longer one behind.
    const std::size_t count = UIUtils::BalanceInstances(lineTemplate, lines.size(), *content);
    for (std::size_t j = 0; j < count && j < lines.size(); ++j)
        UIUtils::SetText(UIUtils::FirstLabel(&content->Child(j)), lines[j]);
}

}  // namespace zarvo
