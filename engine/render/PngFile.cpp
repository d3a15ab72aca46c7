/*
 * Converts between screenshots, tightly packed with four bytes a pixel, and image files by way of
 * SDL surfaces.
 */
#include "engine/render/PngFile.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

bool PngFile::Save(const Screenshot& shot, const std::string& path, std::string* error) {
    // The surface below reads straight from the buffer, so the buffer's size has to match the
    // dimensions exactly.
    if (shot.width <= 0 || shot.height <= 0 ||
        shot.rgba.size() != static_cast<std::size_t>(shot.width) * shot.height * 4) {
        if (error) *error = "empty or malformed screenshot";
        return false;
    }
    // The surface borrows the screenshot's pixels, so freeing it later leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(shot.rgba.data()), shot.width,
                                                        shot.height, 32, shot.width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok && error) *error = IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

bool PngFile::Load(const std::string& path, Screenshot& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return false;
    // The output is written only after this conversion succeeds, so a failed load leaves it as it
    // was.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    out.width = s->w;
    out.height = s->h;
    out.rgba.resize(static_cast<std::size_t>(s->w) * s->h * 4);
    // Rows are copied one by one because a surface's pitch may exceed width times 4 by padding.
    for (int y = 0; y < s->h; ++y)
        std::memcpy(out.rgba.data() + static_cast<std::size_t>(y) * s->w * 4,
                    static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::size_t>(y) * s->pitch,
                    static_cast<std::size_t>(s->w) * 4);
    SDL_FreeSurface(s);
    return true;
}

}  // namespace engine
