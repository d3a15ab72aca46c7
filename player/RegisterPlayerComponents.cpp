/*
 * Maps the named values of a scene or template onto Player and the portal components. Scalar
 * fields are bound straight to their members, while colours, equipment columns and the mall lists
 * pass through setters that check or split the list first. The equipment columns and the mall
 * lists are parallel: entry i of each list belongs to the same slot or category. The mall titles
 * size the category list that the mall items then fill, so the titles have to be applied first.
 * The portals are registered last.
 */
#include "player/RegisterPlayerComponents.hpp"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/Player.hpp"
#include "player/travel/TeleportPortal.hpp"
#include "player/travel/transportManager.hpp"
#include "world/creatures/CreatureFields.hpp"
#include "world/creatures/FloatingText.hpp"

namespace zarvo {
namespace {

// The caller passes the field's present value as `fallback`, so a list of the wrong length keeps
// the colour already set.
engine::Color ColorOf(const std::vector<float>& v, engine::Color fallback) {
    if (v.size() != 3 && v.size() != 4) {
        Logs::Warn("A colour must be [r, g, b] or [r, g, b, a]; left unchanged");
        return fallback;
    }
    // Three numbers make an opaque colour: [1, 0.5, 0] becomes {1, 0.5, 0, 1}. The components are
    // not clamped.
    return {v[0], v[1], v[2], v.size() == 4 ? v[3] : 1.0f};
}

using Builder = engine::ComponentRegistry::Builder<Player>;

// A colour field: [r, g, b] or [r, g, b, a].
void ColorField(Builder& b, const std::string& name, engine::Color Player::*member) {
    // The setter can run after ColorField has returned, so it captures the member pointer by
    // value.
    b.Field<std::vector<float>>(name, [member](Player& p, std::vector<float> v) { p.*member = ColorOf(v, p.*member); });
}

// One column of the equipment slots: one entry per slot, in slot order; a missing entry
// keeps its default.
void EquipmentColumn(Builder& b, const std::string& name, std::string EquipmentInfo::*member) {
    b.Field<std::vector<std::string>>(name, [member](Player& p, std::vector<std::string> v) {
        // The slot list is not resized here: entries past its end are dropped, so equipmentInfo
        // must already hold its slots. An empty string still overwrites the default.
        for (std::size_t i = 0; i < v.size() && i < p.equipmentInfo.size(); ++i) p.equipmentInfo[i].*member = v[i];
    });
}

}  // namespace

void RegisterPlayerComponents() {
    Player::RegisterMethods();
    using P = Player;
    auto b = Creature<Player>("Player");
    b.Field("guildOverlay", &P::guildOverlay)
        .Field("guildOverlayPrefix", &P::guildOverlayPrefix)
        .Field("guildOverlaySuffix", &P::guildOverlaySuffix)
        .Field("pkOverlay", &P::pkOverlay)
        .Field("pkOverlayPrefix", &P::pkOverlayPrefix)
        .Field("pkOverlaySuffix", &P::pkOverlaySuffix)
        .Field("classIcon", &P::classIcon)
        .Field("maxLevel", &P::maxLevel)
        .Field("indicatorTemplate", &P::indicatorTemplate)
        .Field("inventorySize", &P::inventorySize)
        .Field("defaultItems", &P::defaultItems)
        .Field("templateDropKanghwaStone", &P::templateDropKanghwaStone)
        .Field("templateDropEquipment", &P::templateDropEquipment)
        .Field("templateDropMaterial", &P::templateDropMaterial)
        .Field("templateDropHealingPotion", &P::templateDropHealingPotion)
        .Field("templateDropManaPotion", &P::templateDropManaPotion)
        .Field("questLimit", &P::questLimit)
        .Field("interactionRange", &P::interactionRange)
        .Field("localPlayerClickThrough", &P::localPlayerClickThrough)
        .Field("offenderBuff", &P::offenderBuff)
        .Field("murdererBuff", &P::murdererBuff)
        .Field("couponWaitSeconds", &P::couponWaitSeconds)
        .Field("guildInviteWaitSeconds", &P::guildInviteWaitSeconds)
        .Field("partyInviteWaitSeconds", &P::partyInviteWaitSeconds)
        .Field("deathExperienceLossPercent", &P::deathExperienceLossPercent)
        .Field<std::vector<std::int64_t>>("_experienceMax",
                                          [](P& p, std::vector<std::int64_t> v) {
                                              // A list of the wrong length is refused whole, so
                                              // base and bonus cannot end up from different
                                              // sources.
                                              if (v.size() != 2) {
                                                  Logs::Warn("_experienceMax must be [baseValue, bonusPerLevel]");
                                                  return;
                                              }
                                              p._experienceMax = {v[0], v[1]};
                                          })
        .Field<std::string>("className", [](P& p, std::string v) { p.setClassName(v); })
        // The mall: category titles, and per category its items joined by ",".
        .Field<std::vector<std::string>>("itemMallCategoryNames",
                                         [](P& p, std::vector<std::string> v) {
                                             // Resizing keeps the items of the categories that
                                             // remain and makes room for the setter below, which
                                             // adds no categories itself.
                                             p.itemMallCategories.resize(v.size());
                                             for (std::size_t i = 0; i < v.size(); ++i)
                                                 p.itemMallCategories[i].category = v[i];
                                         })
        .Field<std::vector<std::string>>("itemMallCategoryItems", [](P& p, std::vector<std::string> v) {
            // Lists without a matching category are ignored, and categories without a list keep
            // their items.
            for (std::size_t i = 0; i < v.size() && i < p.itemMallCategories.size(); ++i) {
                auto& items = p.itemMallCategories[i].items;
                items.clear();
                std::size_t start = 0;
                // "a,,b" yields "a" and "b": the empty piece between the commas has end equal to
                // start and is skipped. An empty string runs the loop once and adds nothing.
                // Spaces are kept, so "a, b" names the item " b".
                while (start <= v[i].size()) {
                    // Without a further comma find returns npos; the cap to the length makes the
                    // last piece end at the end of the string and lets the loop stop.
                    const std::size_t end = std::min(v[i].find(',', start), v[i].size());
                    if (end > start) items.push_back(v[i].substr(start, end - start));
                    start = end + 1;
                }
            }
        });
    // One loop serves the three columns because each is a std::string member of EquipmentInfo; a
    // column of another type needs its own setter.
    for (const auto& [name, column] : {std::pair{"equipmentCategories", &EquipmentInfo::requiredCategory},
                                       std::pair{"equipmentLocations", &EquipmentInfo::location},
                                       std::pair{"equipmentDefaultItems", &EquipmentInfo::defaultItem}})
        EquipmentColumn(b, name, column);
    for (const auto& [name, color] : {std::pair{"nameOverlayDefaultColor", &Player::nameOverlayDefaultColor},
                                      std::pair{"nameOverlayMyColor", &Player::nameOverlayMyColor},
                                      std::pair{"nameOverlayOffenderColor", &Player::nameOverlayOffenderColor},
                                      std::pair{"nameOverlayMurdererColor", &Player::nameOverlayMurdererColor},
                                      std::pair{"nameOverlayPartyColor", &Player::nameOverlayPartyColor}})
        ColorField(b, name, color);
    RegisterPortalComponents();
}

void RegisterPortalComponents() {
    engine::ComponentRegistry::Register<TeleportPortal>("TeleportPortal")
        .Field("map", &TeleportPortal::map)
        .Field("position", &TeleportPortal::position);
    engine::ComponentRegistry::Register<transportManager>("transportManager")
        .Field("to_the_Area", &transportManager::to_the_Area)
        .Field("reqLevel", &transportManager::reqLevel);
}

}  // namespace zarvo
