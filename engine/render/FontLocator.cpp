/*
 * Builds one ordered list of candidate paths before checking the disk, so an environment path that
 * is no file falls through to the next candidates.
 */
#include "engine/render/FontLocator.hpp"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "engine/resources/Resources.hpp"

namespace engine {

std::string FontLocator::KoreanFont() {
    std::vector<std::string> candidates;
    if (const char* env = std::getenv("ZARVO_FONT"); env && *env) candidates.emplace_back(env);
    if (auto list = Resources::ReadText("fonts/fonts.txt")) {
        std::istringstream lines(*list);
        // Trailing spaces and carriage returns are cut, so a list with Windows line ends still
        // gives usable paths.
        for (std::string line; std::getline(lines, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty() && line[0] != '#') candidates.push_back(line);
        }
    }
    candidates.emplace_back("/usr/share/fonts/truetype/nanum/NanumGothic.ttf");
    candidates.emplace_back("/usr/share/fonts/nanum/NanumGothic.ttf");
    for (const auto& c : candidates) {
        std::error_code ec;
        // The error_code overload makes a path that can't be examined count as no file instead of
        // throwing.
        if (std::filesystem::is_regular_file(c, ec)) return c;
    }
    return {};
}

}  // namespace engine
