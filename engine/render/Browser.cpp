/*
 * Hands web addresses to the system's browser through SDL, or to a replacement opener when one is
 * set; the address check comes first in both cases.
 */
#include "engine/render/Browser.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/base/EngineLog.hpp"

namespace engine {
namespace {

std::function<bool(const std::string&)>& Opener() {
    static std::function<bool(const std::string&)> opener;
    return opener;
}

bool WebAddress(std::string_view url) {
    std::string lower(url.substr(0, 8));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool scheme = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    // Blanks and control characters are refused anywhere in the address; as unsigned values, bytes
    // from 0x80 up do not count as such.
    return scheme && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7F; });
}

}  // namespace

bool Browser::Open(std::string_view url) {
    if (!WebAddress(url)) {
        EngineLog::Warn("Not a web address; not opened");
        return false;
    }
    const std::string address(url);
    if (Opener()) return Opener()(address);
    if (SDL_OpenURL(address.c_str()) != 0) {
        EngineLog::Warn(std::string("The browser could not be started: ") + SDL_GetError());
        return false;
    }
    return true;
}

void Browser::SetOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }

}  // namespace engine
