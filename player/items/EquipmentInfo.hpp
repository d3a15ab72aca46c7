#pragma once
// One equipment slot of the player: the item category it takes, the sprite part (a child
// object's name) that shows the equipped item, and the item template it starts with.
#include <array>
#include <string>

namespace zarvo {

struct EquipmentInfo {
    std::string requiredCategory;
    std::string location;     // child object that shows the item, "" for none
    std::string defaultItem;  // item template name, "" for none

    bool operator==(const EquipmentInfo&) const = default;
};

// The eleven slots by index, as a new player object has them.
inline std::array<EquipmentInfo, 11> DefaultEquipmentInfo() {
    return {{{"Weapon", "", ""},
             {"Helmat", "", ""},
             {"Armor", "", ""},
             {"Pants", "", ""},
             {"Glove", "", ""},
             {"Boots", "", ""},
             {"Ringright", "", ""},
             {"Ringleft", "", ""},
             {"Earring", "", ""},
             {"Belt", "", ""},
             {"Necklace", "", ""}}};
}

}  // namespace zarvo
