/*
 * Lets a test build the item world it needs and then see what the code under test did to it.
 * Templates are added and adjusted first, through the references that Add returns, and take effect
 * once Install hands them to the process-wide dictionary. FakeUser answers from public fields and
 * writes changes back to them, and it records summoned pets and spawned monsters instead of
 * creating them. A test therefore sets the fields, runs the item code and reads the same fields
 * again.
 */
#pragma once
// World-model test helpers: item templates installed as the process's dictionary, bytes
// written as hex, and a scripted item user with an inventory and equipment.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "world/items/EquipmentItem.hpp"
#include "world/items/IItemUser.hpp"
#include "world/items/ScriptableItem.hpp"

namespace zarvo::worldtest {

// Two upper-case digits for each byte with single blanks between: the bytes 10 and 255 give "0A
// FF", and no bytes give empty text.
inline std::string Hex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Room for a blank, two digits and the terminating zero.
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

// Builds templates and installs them as ScriptableItem::dict() (replacing what was there).
class ItemTemplates {
public:
    // T must be ScriptableItem or derive from it, since the templates are kept through pointers to
    // that base.
    template <class T = ScriptableItem>
    T& Add(std::string name, std::int32_t maxStack = 10) {
        auto t = std::make_unique<T>();
        t->name = std::move(name);
        t->maxStack = maxStack;
        // Taken before the pointer is moved away, as t is null afterwards. The template lives on
        // the heap, so the reference stays good when the vector grows.
        T& added = *t;
        owned_.push_back(std::move(t));
        return added;
    }
    // Installs every template added so far.
    void Install() {
        TemplateDictionary<ScriptableItem> dict;
        for (auto& t : owned_) dict.Add(std::move(t));
        // After the loop the vector holds only moved-from null pointers; without clearing, a
        // second Install would pass them on. That second call installs just what was added since
        // the first.
        owned_.clear();
        ScriptableItem::SetDict(std::move(dict));
    }

private:
    std::vector<std::unique_ptr<ScriptableItem>> owned_;
};

class FakeUser : public IItemUser {
public:
    // Members are initialised in the order of their declaration, so the category count is read for
    // the equipment before the list is moved into categories. Declaring categories ahead of
    // equipment would give zero equipment slots.
    FakeUser(std::size_t inventorySlots, std::vector<std::string> equipmentCategories)
        : inventory(inventorySlots),
          equipment(equipmentCategories.size()),
          categories(std::move(equipmentCategories)) {}

    const std::string& ClassName() const override { return className; }
    std::int32_t Level() const override { return level; }
    bool CanUseItems() const override { return canUse; }
    Inventory& GetInventory() override { return inventory; }
    Inventory& GetEquipment() override { return equipment; }
    // The view points into categories, so it holds only while that list is unchanged. A slot past
    // the end gives an empty view.
    std::string_view RequiredCategory(std::size_t i) const override {
        return i < categories.size() ? std::string_view(categories[i]) : std::string_view();
    }
    std::int32_t Health() const override { return health; }
    std::int32_t HealthMax() const override { return healthMax; }
    // Kept within 0 and the maximum, as mana and pet health are: 120 with a maximum of 100 is
    // stored as 100. Experience is stored as given.
    void SetHealth(std::int32_t v) override { health = std::clamp(v, 0, healthMax); }
    std::int32_t Mana() const override { return mana; }
    std::int32_t ManaMax() const override { return manaMax; }
    void SetMana(std::int32_t v) override { mana = std::clamp(v, 0, manaMax); }
    std::int64_t Experience() const override { return experience; }
    std::int64_t ExperienceMax() const override { return experienceMax; }
    void SetExperience(std::int64_t v) override { experience = v; }
    bool HasActivePet() const override { return petOut; }
    std::int32_t PetHealth() const override { return petHealth; }
    std::int32_t PetHealthMax() const override { return petHealthMax; }
    // The maximum starts at 0, so whatever is set becomes 0 until the test raises petHealthMax.
    void SetPetHealth(std::int32_t v) override { petHealth = std::clamp(v, 0, petHealthMax); }
    engine::Vector3 Position() const override { return position; }
    // Records the arguments and marks a pet as out, but leaves petHealth alone; the handle is a
    // fixed number that belongs to no object.
    ObjectHandle SummonPet(const std::string& t, std::int32_t l, std::int64_t e, std::int32_t h) override {
        summoned.push_back({t, l, e, h});
        petOut = true;
        return ObjectHandle{77};
    }
    void SpawnMonster(const std::string& t, engine::Vector3 p) override { monsters.emplace_back(t, p); }
    engine::Random& RandomSource() override { return random; }

    struct Summon {
        std::string petTemplate;
        std::int32_t level;
        std::int64_t experience;
        std::int32_t health;
    };

    std::string className = "Warrior";
    std::int32_t level = 1;
    bool canUse = true;
    Inventory inventory;
    Inventory equipment;
    std::vector<std::string> categories;
    std::int32_t health = 0, healthMax = 100, mana = 0, manaMax = 100;
    std::int64_t experience = 0, experienceMax = 100;
    bool petOut = false;
    std::int32_t petHealth = 0, petHealthMax = 0;
    engine::Vector3 position;
    std::vector<Summon> summoned;
    std::vector<std::pair<std::string, engine::Vector3>> monsters;
    // The fixed seed makes the random draws repeat from run to run.
    engine::Random random{7};
};

}  // namespace zarvo::worldtest
