#pragma once
// A sprite: a named rectangle of an image file, with its pivot and its pixels per world
// unit. Sprites come from content: an image file alone ("sprites/hero.png" gives one
// sprite named "hero") or an atlas description ("sprites/tiles.json"):
//   {"image": "sprites/tiles.png", "pixelsPerUnit": 32,
//    "grid": {"width": 32, "height": 32, "names": ["grass", "water"]}}       (row by row)
//   {"image": ..., "sprites": [{"name": "a", "x": 0, "y": 0, "w": 16, "h": 16,
//                              "pivot": [0.5, 0.5]}]}
// Rectangles outside the image are refused with the whole atlas. Sprites are shared and
// never change once loaded. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Vector2.hpp"

namespace engine {

struct Sprite {
    std::string name;
    std::string imageFile;           // the image's file path, the texture's identity
    int x = 0, y = 0, w = 0, h = 0;  // pixels, from the image's top-left corner
    Vector2 pivot{0.5f, 0.5f};       // 0..1 of the rectangle, from its bottom-left corner
    float pixelsPerUnit = 100;

    Vector2 WorldSize() const { return {w / pixelsPerUnit, h / pixelsPerUnit}; }
};

using SpriteRef = std::shared_ptr<const Sprite>;

class SpriteLibrary {
public:
    // Every sprite of a resource (an image or an atlas), cached; empty with a log line when
    // the resource is missing or malformed.
    static const std::vector<SpriteRef>& Load(std::string_view resourcePath);
    // The sprite called `name` of that resource, or none.
    static SpriteRef Find(std::string_view resourcePath, std::string_view name);
    // Width and height of a PNG file from its header; false when it is not one.
    static bool PngSize(const std::string& file, int& width, int& height);
    static void ClearCache();
};

}  // namespace engine
