#pragma once
// A grid of tiles drawn as one renderer: cell (x, y) covers the world square from
// origin + (x, y)·cellSize, x to the right and y up. A tile is a shared asset (sprite and
// colour); subclasses add data for tile tools but draw as a plain tile.
//
// Content form ("tilemaps/NAME.json"), rows from the top:
//   {"atlas": "sprites/tiles.json", "cellSize": 1, "origin": [-10, -8],
//    "legend": {"g": "grass", "w": "water"}, "rows": ["gggw", "ggww"]}
// A blank or "." cell holds no tile; a letter missing from the legend or a sprite missing
// from the atlas refuses the whole map with a log line.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

class Tile {
public:
    virtual ~Tile() = default;
    std::string name;
    SpriteRef sprite;
    Color color = Color::White();
};

struct Cell {
    int x = 0;
    int y = 0;
    auto operator<=>(const Cell&) const = default;
};

class Tilemap : public Renderer {
public:
    float cellSize = 1;
    Vector2 origin;

    void SetTile(Cell cell, std::shared_ptr<const Tile> tile);  // none clears the cell
    const Tile* GetTile(Cell cell) const;
    std::size_t TileCount() const { return tiles_.size(); }
    void ClearAllTiles() { tiles_.clear(); }
    // Replaces the tiles with a content map; false (tiles unchanged) on an error.
    bool LoadFromContent(const std::string& path, std::string* error = nullptr);

    Bounds GetBounds() const override;
    void Draw(const DrawContext& context) override;

private:
    std::map<Cell, std::shared_ptr<const Tile>> tiles_;
};

}  // namespace engine
