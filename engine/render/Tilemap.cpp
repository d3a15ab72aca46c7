/*
 * Keeps tiles in an ordered map from cell to shared tile, filled one by one or from a JSON map,
 * and draws those near the camera. Loading builds a separate map and swaps it in only after the
 * whole document has passed. Bounds and drawing both place a cell from the owner's position, the
 * origin and the cell size, ignoring the owner's rotation and scale. Drawing relies on the map's
 * order, x first and then y, to visit a limited range of columns.
 */
#include "engine/render/Tilemap.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/base/EngineLog.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/resources/Resources.hpp"

namespace engine {

void Tilemap::SetTile(Cell cell, std::shared_ptr<const Tile> tile) {
    if (tile)
        tiles_[cell] = std::move(tile);
    else
        tiles_.erase(cell);
}

// The pointer is borrowed: it stays valid only while the map or another owner holds the tile.
const Tile* Tilemap::GetTile(Cell cell) const {
    auto it = tiles_.find(cell);
    return it == tiles_.end() ? nullptr : it->second.get();
}

// Everything is checked and built in locals, so each refusal through `fail` leaves the tiles, cell
// size and origin as they were.
bool Tilemap::LoadFromContent(const std::string& path, std::string* error) {
    std::string why;
    auto fail = [&](std::string reason) {
        if (error) *error = reason;
        EngineLog::Error("Tilemap " + path + " not loaded: " + reason);
        return false;
    };
    auto text = Resources::ReadText(path, &why);
    if (!text) return fail(why);
    // With exceptions off, a syntax error yields a discarded value, which is not an object and so
    // fails the next check.
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (!doc.is_object() || !doc.contains("atlas") || !doc["atlas"].is_string() || !doc.contains("rows") ||
        !doc["rows"].is_array() || !doc.contains("legend") || !doc["legend"].is_object())
        return fail("needs an atlas, a legend and rows");
    const std::string atlas = doc["atlas"].get<std::string>();
    const float size = doc.value("cellSize", 1.0f);
    // Written as a negation so that NaN, which fails every comparison, would be refused too.
    if (!(size > 0) || size > 1000) return fail("cellSize must be positive");
    Vector2 at;
    if (doc.contains("origin")) {
        const auto& o = doc["origin"];
        if (!o.is_array() || o.size() != 2 || !o[0].is_number() || !o[1].is_number()) return fail("bad origin");
        at = {o[0].get<float>(), o[1].get<float>()};
    }
    // One Tile is made per legend letter and shared by all cells that use it.
    std::map<char, std::shared_ptr<const Tile>> legend;
    for (auto& [key, value] : doc["legend"].items()) {
        // The size counts bytes, so a letter that takes several bytes in UTF-8 is refused; rows
        // are read byte by byte as well.
        if (key.size() != 1 || !value.is_string()) return fail("legend keys are single letters naming sprites");
        auto sprite = SpriteLibrary::Find(atlas, value.get<std::string>());
        if (!sprite) return fail("no sprite " + value.get<std::string>() + " in " + atlas);
        auto tile = std::make_shared<Tile>();
        tile->name = value.get<std::string>();
        tile->sprite = std::move(sprite);
        legend[key[0]] = std::move(tile);
    }
    const auto& rows = doc["rows"];
    if (rows.size() > 4096) return fail("too many rows");
    std::map<Cell, std::shared_ptr<const Tile>> tiles;
    const int height = static_cast<int>(rows.size());
    for (int r = 0; r < height; ++r) {
        if (!rows[r].is_string()) return fail("rows are texts");
        const std::string row = rows[r].get<std::string>();
        if (row.size() > 4096) return fail("row too long");
        for (int c = 0; c < static_cast<int>(row.size()); ++c) {
            if (row[c] == ' ' || row[c] == '.') continue;
            auto it = legend.find(row[c]);
            if (it == legend.end()) return fail(std::string("letter ") + row[c] + " is not in the legend");
            // Rows are listed from the top but y grows upward, so the row index is flipped: of 3
            // rows, row 0 lands at y = 2 and row 2 at y = 0.
            tiles[{c, height - 1 - r}] = it->second;
        }
    }
    // From here nothing can be refused, so the three members change together.
    tiles_ = std::move(tiles);
    cellSize = size;
    origin = at;
    return true;
}

Bounds Tilemap::GetBounds() const {
    const Vector3 p = Owner().Position();
    if (tiles_.empty()) return Bounds(p, {0, 0, 0});
    // The extremes start reversed so that the first cell sets all four; the empty map has already
    // returned, as it would leave them reversed.
    int minX = std::numeric_limits<int>::max(), minY = minX, maxX = std::numeric_limits<int>::min(), maxY = maxX;
    for (const auto& [cell, tile] : tiles_) {
        minX = std::min(minX, cell.x), maxX = std::max(maxX, cell.x);
        minY = std::min(minY, cell.y), maxY = std::max(maxY, cell.y);
    }
    // Both end cells count, hence the + 1: cells -2 to 1 of size 1 are 4 wide, and with no offset
    // their centre is -2 + 4 / 2 = 0.
    const float w = (maxX - minX + 1) * cellSize, h = (maxY - minY + 1) * cellSize;
    return Bounds({p.x + origin.x + minX * cellSize + w / 2, p.y + origin.y + minY * cellSize + h / 2, p.z}, {w, h, 0});
}

void Tilemap::Draw(const DrawContext& context) {
    const Vector3 p = Owner().Position();
    const float halfW = Screen::Width() / (2 * context.pixelsPerUnit);
    const float halfH = Screen::Height() / (2 * context.pixelsPerUnit);
    const Vector3& c = context.cameraPosition;
    // Only the cells under the camera are visited.
    const int x0 = static_cast<int>(std::floor((c.x - halfW - p.x - origin.x) / cellSize)) - 1;
    // The range is rounded outward and widened by one cell: a half width of 5 around x = 0 with
    // cells of size 1 and no offset gives columns -6 to 6.
    const int x1 = static_cast<int>(std::ceil((c.x + halfW - p.x - origin.x) / cellSize)) + 1;
    const int y0 = static_cast<int>(std::floor((c.y - halfH - p.y - origin.y) / cellSize)) - 1;
    const int y1 = static_cast<int>(std::ceil((c.y + halfH - p.y - origin.y) / cellSize)) + 1;
    const Color tint = GetMaterial().MainColor();
    // Starts at the first cell of column x0 or later, whatever its y. Since x is compared first,
    // the first cell beyond x1 ends the walk, while a y outside the range only skips that cell.
    for (auto it = tiles_.lower_bound({x0, std::numeric_limits<int>::min()}); it != tiles_.end(); ++it) {
        const Cell& cell = it->first;
        if (cell.x > x1) break;
        if (cell.y < y0 || cell.y > y1 || !it->second->sprite) continue;
        const Bounds box({p.x + origin.x + (cell.x + 0.5f) * cellSize, p.y + origin.y + (cell.y + 0.5f) * cellSize, 0},
                         {cellSize, cellSize, 0});
        RectF r = context.ToScreen(box);
        // Whole pixels, so neighbouring tiles leave no seams.
        const float left = std::floor(r.x), top = std::floor(r.y);
        // The size comes from the floored far edge, not from the rounded width: a tile from 10.4
        // to 42.9 covers 10 to 42, and its neighbour starting at 42.9 also begins at 42.
        r = {left, top, std::floor(r.x + r.w) - left, std::floor(r.y + r.h) - top};
        context.backend.DrawSprite(*it->second->sprite, r, it->second->color * tint, false, false, 0);
    }
}

}  // namespace engine
