#pragma once
// The start-up check of the world's content: the four data tables can be read and every
// template kind (items, skills, quests, recipes) loads without a malformed file or a key
// shared by two templates. A server runs it before it serves, so a content fault refuses the
// start with a clear message instead of showing up as missing templates later.
#include <string>

namespace zarvo {

class WorldContent {
public:
    // False with `error` listing every fault found (one per line).
    static bool CheckAtStartup(std::string& error);

    WorldContent() = delete;
};

}  // namespace zarvo
