#pragma once
// The start-up check of the world's content: the four data tables can be read and every
// template kind (items, skills, quests, recipes) loads without a malformed file or a key
// shared by two templates. A server runs it before it serves, so a content fault refuses the
// start with a clear message instead of showing up as missing templates later.
#include <string>

namespace zarvo {

class WorldContent {
public:
    // The exit code of a server that refused to start on its content: its master does not
    // ask for it again until the content changes.
    static constexpr int RefusedExitCode = 3;

    // False with `error` listing every fault found (one per line).
    static bool CheckAtStartup(std::string& error);
    // A text that changes whenever a file of the content folder is added, removed,
    // resized or rewritten (paths, sizes and modification times, hashed).
    static std::string Fingerprint();

    WorldContent() = delete;
};

}  // namespace zarvo
