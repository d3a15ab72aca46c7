/*
 * Copies one component's scene values into process-wide storage when it wakes, so creatures can
 * read them without a reference to it; the last component to wake wins.
 */
#include "world/creatures/CreatureSettings.hpp"

#include "world/creatures/Entity.hpp"

namespace zarvo {
namespace {

std::vector<std::string>& DropItemTemplates() {
    static std::vector<std::string> templates;
    return templates;
}

}  // namespace

std::string CreatureSettings::DropItemTemplate(int index) {
    const auto& t = DropItemTemplates();
    // An index outside the list, negative ones included, gives an empty string.
    return index >= 0 && static_cast<std::size_t>(index) < t.size() ? t[static_cast<std::size_t>(index)] : std::string();
}

void CreatureSettings::SetDropItems(std::vector<std::string> templates) { DropItemTemplates() = std::move(templates); }

void CreatureSettings::Awake() {
    auto& effects = Entity::ExplosionEffects();
    // Slots beyond the scene's list are blanked, so nothing from an earlier scene remains.
    for (std::size_t i = 0; i < effects.size(); ++i) effects[i] = i < explosionEffect.size() ? explosionEffect[i] : "";
    SetDropItems(dropItems);
}

}  // namespace zarvo
