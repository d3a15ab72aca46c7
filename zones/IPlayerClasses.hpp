#pragma once
// What the master needs of the player classes (the player object templates of the
// configuration): a new character of a class, as it is stored at creation. The player side
// may install its own implementation; TemplatePlayerClasses reads the object templates.
#include <optional>
#include <string>

#include "persistence/CharacterData.hpp"

namespace zarvo {

class IPlayerClasses {
public:
    virtual ~IPlayerClasses() = default;

    // A new character of the class template named exactly `className`: its class, level,
    // health and mana at their maxima, one of each default item in the inventory slots and
    // equipment slots that have one (options 0, magic -1). No name, account or position yet.
    // None when no player class has that name.
    virtual std::optional<CharacterData> NewCharacter(const std::string& className) const = 0;
};

}  // namespace zarvo
