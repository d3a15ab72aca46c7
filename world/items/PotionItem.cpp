/*
 * Applies a potion's fractions to the user and shows the same fractions in its tooltip. Use adds a
 * Gain to each current value, passes the sums to the user's setters and then takes one item from
 * the slot.
 */
#include "world/items/PotionItem.hpp"

#include <cmath>
#include <sstream>

#include "world/content/TemplateFields.hpp"
#include "world/items/IItemUser.hpp"

namespace zarvo {
namespace {

std::string Decimal(float value) {
    std::ostringstream out;
    // Stream output drops trailing zeros: 0.5 reads "0.5", where std::to_string would give
    // "0.500000".
    out << value;
    return out.str();
}

std::int32_t Clamp32(std::int64_t value) {
    // Sums are made in 64 bits and limited here, so a large gain cannot wrap to a negative health.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::int64_t PotionItem::Gain(std::int64_t maximum, float usage) {
    const float product = static_cast<float>(maximum) * usage;
    // In the default rounding mode 25 * 0.5 = 12.5 gives 12, and 27 * 0.5 = 13.5 gives 14.
    return static_cast<std::int64_t>(std::nearbyint(product));
}

void PotionItem::Use(IItemUser& user, std::int32_t inventoryIndex) const {
    user.SetHealth(Clamp32(user.Health() + Gain(user.HealthMax(), usageHealth)));
    user.SetMana(Clamp32(user.Mana() + Gain(user.ManaMax(), usageMana)));
    user.SetExperience(user.Experience() + Gain(user.ExperienceMax(), usageExperience));
    if (user.HasActivePet()) user.SetPetHealth(Clamp32(user.PetHealth() + Gain(user.PetHealthMax(), usagePetHealth)));
    UseUpOne(user, inventoryIndex);
}

std::string PotionItem::ToolTip() const {
    std::string tip = UsableItem::ToolTip();
    ReplaceAll(tip, "{USAGEHEALTH}", Decimal(usageHealth));
    ReplaceAll(tip, "{USAGEMANA}", Decimal(usageMana));
    ReplaceAll(tip, "{USAGEEXPERIENCE}", Decimal(usageExperience));
    ReplaceAll(tip, "{USAGEPETHEALTH}", Decimal(usagePetHealth));
    return tip;
}

void PotionItem::Read(TemplateFields& f) {
    UsableItem::Read(f);
    f.Float("usageHealth", usageHealth);
    f.Float("usageMana", usageMana);
    f.Float("usageExperience", usageExperience);
    f.Float("usagePetHealth", usagePetHealth);
}

}  // namespace zarvo
