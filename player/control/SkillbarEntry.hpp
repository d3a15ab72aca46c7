#pragma once
// One entry of the local client's skillbar: the name of a skill or item ("" = no entry)
// and its hot key.
#include <array>
#include <string>

#include "engine/input/Input.hpp"

namespace zarvo {

struct SkillbarEntry {
    std::string reference;
    engine::Key hotKey = engine::Key::Unknown;

    bool operator==(const SkillbarEntry&) const = default;
};

// Ten empty entries on the digit keys "1" to "9", then "0".
inline std::array<SkillbarEntry, 10> DefaultSkillbar() {
    std::array<SkillbarEntry, 10> bar;
    for (int i = 0; i < 9; ++i) bar[static_cast<std::size_t>(i)].hotKey = static_cast<engine::Key>('1' + i);
    bar[9].hotKey = engine::Key::Num0;
    return bar;
}

}  // namespace zarvo
