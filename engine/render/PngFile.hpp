#pragma once
// Screenshots as PNG files (SDL_image): written for the scripted UI driver and read back
// by the reference-image tests.
#include <string>

#include "engine/render/RenderBackend.hpp"

namespace engine {

class PngFile {
public:
    // False (with SDL's reason in `error`) when the file cannot be written.
    static bool Save(const Screenshot& shot, const std::string& path, std::string* error = nullptr);
    // False when the file is missing or not an image.
    static bool Load(const std::string& path, Screenshot& out);
};

}  // namespace engine
