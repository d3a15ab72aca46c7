#pragma once
// One category of the item mall: its title and the item templates it sells.
#include <string>
#include <vector>

namespace zarvo {

struct ItemMallCategory {
    std::string category;
    std::vector<std::string> items;  // item template names
};

}  // namespace zarvo
