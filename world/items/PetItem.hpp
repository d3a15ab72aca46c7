#pragma once
// A pet item: holds a pet (its health, level and experience live on the item) and summons it.
// The pet templates belong to the creature layer, which installs the lookup of a pet
// template's maximum health per level (without it the maximum reads as 0) and the test of
// whether an object template makes a pet (without it every name passes).
#include <cstdint>
#include <functional>
#include <string>

#include "world/items/UsableItem.hpp"

namespace zarvo {

class PetItem : public UsableItem {
public:
    using MaxHealthLookup = std::function<std::int32_t(const std::string& petTemplate, std::int32_t level)>;

    std::string petTemplate;

    using PetTemplateCheck = std::function<bool(const std::string& objectTemplate)>;

    static void SetMaxHealthLookup(MaxHealthLookup lookup);
    std::int32_t PetMaxHealth(std::int32_t level) const;
    static void SetPetTemplateCheck(PetTemplateCheck check);
    // Whether `petTemplate` names an object template that makes a pet.
    bool SummonsAPet() const;

    // The base test, a pet template, no pet out, a living pet on the item whose level the
    // user has reached.
    bool CanUse(IItemUser& user, std::int32_t inventoryIndex) const override;
    void Read(TemplateFields& fields) override;

protected:
    // Summons the pet with the item's level and experience and then its health, limited to
    // the maximum at that level, and records the pet on the item (amount unchanged).
    void Use(IItemUser& user, std::int32_t inventoryIndex) const override;
};

}  // namespace zarvo
