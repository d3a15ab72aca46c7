/*
 * Turns a resource path into a list of sprites and remembers the result, failures included, until
 * ClearCache. Load makes a .png into one sprite covering the whole image and reads any other path
 * as a JSON atlas, whose grid and sprite entries name parts of a single image. Image sizes come
 * from the PNG header alone, so no pixels are decoded here. Find searches by name in the list that
 * Load returns.
 */
#include "engine/render/Sprite.hpp"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.hpp"
#include "engine/resources/Resources.hpp"

namespace engine {
namespace {

// std::less<> lets find take a string_view without building a string for each lookup.
std::map<std::string, std::vector<SpriteRef>, std::less<>>& Cache() {
    static std::map<std::string, std::vector<SpriteRef>, std::less<>> cache;
    return cache;
}

// Strips the folders and the last extension: "ui/gear.big.png" gives "gear.big".
std::string StemOf(std::string_view path) {
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// All or nothing: one bad entry discards the whole atlas and leaves its reason in error.
std::vector<SpriteRef> LoadAtlas(std::string_view path, std::string& error) {
    auto text = Resources::ReadText(path, &error);
    if (!text) return {};
    // With exceptions off, broken JSON yields a discarded value, which the is_object test below
    // turns away.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("image") || !doc["image"].is_string()) {
        error = "not an atlas object with an image";
        return {};
    }
    const std::string imagePath = doc["image"].get<std::string>();
    auto imageFile = Resources::Locate(imagePath, &error);
    int iw = 0, ih = 0;
    if (!imageFile || !SpriteLibrary::PngSize(*imageFile, iw, ih)) {
        if (error.empty()) error = "image " + imagePath + " is not a PNG file";
        return {};
    }
    const float ppu = doc.value("pixelsPerUnit", 100.0f);
    if (!(ppu > 0)) {
        error = "pixelsPerUnit must be positive";
        return {};
    }
    std::vector<SpriteRef> out;
    auto add = [&](std::string name, int x, int y, int w, int h, Vector2 pivot) {
        // Written as x > iw - w because x + w could overflow for huge numbers in the file.
        if (w <= 0 || h <= 0 || x < 0 || y < 0 || x > iw - w || y > ih - h) {
            error = "sprite " + name + " lies outside the image";
            return false;
        }
        out.push_back(std::make_shared<Sprite>(Sprite{std::move(name), *imageFile, x, y, w, h, pivot, ppu}));
        return true;
    };
    if (doc.contains("grid")) {
        const auto& g = doc["grid"];
        const int cw = g.value("width", 0), ch = g.value("height", 0);
        if (cw <= 0 || ch <= 0 || !g.contains("names") || !g["names"].is_array()) {
            error = "grid needs a positive width, height and a list of names";
            return {};
        }
        // Cells are numbered left to right, then down: a 128-pixel-wide image with 32 by 32 cells
        // has 4 columns, so index 5 lies at (32, 32).
        const int columns = iw / cw;
        int index = 0;
        for (const auto& n : g["names"]) {
            // A cell wider than the image gives 0 columns, which must stop here, before the
            // division and remainder below.
            if (!n.is_string() || columns == 0) {
                error = "grid names must be texts";
                return {};
            }
            if (!add(n.get<std::string>(), (index % columns) * cw, (index / columns) * ch, cw, ch, {0.5f, 0.5f}))
                return {};
            ++index;
        }
    }
    if (doc.contains("sprites")) {
        if (!doc["sprites"].is_array()) {
            error = "sprites must be a list";
            return {};
        }
        for (const auto& s : doc["sprites"]) {
            if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
                error = "every sprite needs a name";
                return {};
            }
            // A missing or malformed pivot leaves the centre in place instead of failing the
            // atlas.
            Vector2 pivot{0.5f, 0.5f};
            if (s.contains("pivot") && s["pivot"].is_array() && s["pivot"].size() == 2 && s["pivot"][0].is_number() &&
                s["pivot"][1].is_number())
                pivot = {s["pivot"][0].get<float>(), s["pivot"][1].get<float>()};
            // A missing w or h becomes 0, which add rejects.
            if (!add(s["name"].get<std::string>(), s.value("x", 0), s.value("y", 0), s.value("w", 0), s.value("h", 0),
                     pivot))
                return {};
        }
    }
    return out;
}

}  // namespace

bool SpriteLibrary::PngSize(const std::string& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    // Reaches just far enough: the 8-byte signature, the first chunk's length and type, then width
    // at byte 16 and height at byte 20.
    unsigned char header[24];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
    static const unsigned char magic[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (int i = 0; i < 8; ++i)
        if (header[i] != magic[i]) return false;
    // PNG stores numbers with the highest byte first: 0, 0, 1, 0 gives 256.
    auto be = [&](int at) {
        return static_cast<int>((static_cast<unsigned>(header[at]) << 24) | (header[at + 1] << 16) |
                                (header[at + 2] << 8) | header[at + 3]);
    };
    width = be(16);
    height = be(20);
    // A value with its top bit set turns negative in the cast and fails here too.
    return width > 0 && height > 0 && width <= 16384 && height <= 16384;
}

// The reference stays good while other paths are loaded, as std::map nodes do not move, but
// ClearCache ends it. A failed path is cached as an empty list, so it is logged once and not
// retried.
const std::vector<SpriteRef>& SpriteLibrary::Load(std::string_view resourcePath) {
    auto& cache = Cache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    std::string error;
    std::vector<SpriteRef> sprites;
    if (EndsWith(resourcePath, ".png")) {
        auto file = Resources::Locate(resourcePath, &error);
        int w = 0, h = 0;
        if (file && PngSize(*file, w, h))
            sprites.push_back(std::make_shared<Sprite>(Sprite{StemOf(resourcePath), *file, 0, 0, w, h}));
        else if (error.empty())
            error = "not a PNG file";
    } else {
        sprites = LoadAtlas(resourcePath, error);
    }
    if (sprites.empty())
        EngineLog::Error("Sprites " + std::string(resourcePath) + " not loaded: " + (error.empty() ? "empty" : error));
    return cache.emplace(std::string(resourcePath), std::move(sprites)).first->second;
}

// With duplicate names the first one wins; an unknown name gives null without a log line.
SpriteRef SpriteLibrary::Find(std::string_view resourcePath, std::string_view name) {
    for (const auto& s : Load(resourcePath))
        if (s->name == name) return s;
    return nullptr;
}

// Sprites still held through a SpriteRef survive this; lists returned by Load do not.
void SpriteLibrary::ClearCache() { Cache().clear(); }

}  // namespace engine
