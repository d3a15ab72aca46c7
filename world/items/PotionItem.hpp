#pragma once
// A potion: restores fractions of the user's maximum health, mana, experience and its active
// pet's health, then is used up. Each gain is the single-precision product of the maximum
// and the fraction, rounded half to even. A pet-only potion is used up even with no pet out.
#include "world/items/UsableItem.hpp"

namespace zarvo {

class PotionItem : public UsableItem {
public:
    float usageHealth = 0;
    float usageMana = 0;
    float usageExperience = 0;
    float usagePetHealth = 0;

    static std::int64_t Gain(std::int64_t maximum, float usage);

    std::string ToolTip() const override;
    void Read(TemplateFields& fields) override;

protected:
    void Use(IItemUser& user, std::int32_t inventoryIndex) const override;
};

}  // namespace zarvo
