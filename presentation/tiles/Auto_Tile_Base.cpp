/*
 * Works out which of a cell's eight neighbours count as joined to a tile, as a bit mask. The
 * Compute_Neighbours versions differ in what they accept: equal stamps, equal stamps or any
 * waterfall, the two sides only, or, for A3_Tile, a test on the shape of whole columns.
 */
#include "presentation/tiles/Auto_Tile_Base.hpp"

#include <array>

#include "engine/random/Random.hpp"

namespace zarvo {
namespace {

struct Neighbour {
    int dx, dy;
    std::uint8_t bit;
};
constexpr std::array<Neighbour, 8> kNeighbours{
    {{1, 1, 1}, {0, 1, 2}, {-1, 1, 4}, {1, 0, 8}, {-1, 0, 16}, {1, -1, 32}, {0, -1, 64}, {-1, -1, 128}}};

// match receives absolute cell coordinates; matches above and to the right alone give 2 + 8 = 10.
template <class Match>
std::uint8_t Mask(engine::Cell c, Match match) {
    std::uint8_t mask = 0;
    for (const auto& n : kNeighbours)
        if (match(c.x + n.dx, c.y + n.dy)) mask |= n.bit;
    return mask;
}

}  // namespace

Auto_Tile_Base::Auto_Tile_Base() : id_tile_type(static_cast<std::int64_t>(engine::Random::Shared().NextU64())) {}

// The cast also turns a tile that is no autotile into null, which SameStamp takes as no match.
const Auto_Tile_Base* Auto_Tile_Base::At(const engine::Tilemap& map, int x, int y) {
    return dynamic_cast<const Auto_Tile_Base*>(map.GetTile({x, y}));
}

std::uint8_t Auto_Tile_Base::Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const {
    return Mask(cell, [&](int x, int y) {
        const Auto_Tile_Base* t = At(map, x, y);
        return t && (dynamic_cast<const A1_WaterFall_Tile*>(t) || SameStamp(t));
    });
}

std::uint8_t A1_WaterFall_Tile::Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const {
    std::uint8_t mask = 0;
    if (SameStamp(At(map, cell.x + 1, cell.y))) mask |= 8;
    if (SameStamp(At(map, cell.x - 1, cell.y))) mask |= 16;
    return mask;
}

std::uint8_t A4_Top_Tile::Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const {
    return Mask(cell, [&](int x, int y) { return SameStamp(At(map, x, y)); });
}

std::uint8_t A3_Tile::Compute_Neighbours(engine::Cell c, const engine::Tilemap& map) const {
    auto same = [&](int x, int y) {
        const Auto_Tile_Base* t = At(map, x, y);
        return dynamic_cast<const A3_Tile*>(t) && SameStamp(t);
    };
    // Climbs to the column's top row, where corner compares the column beside it: 1 means no tile
    // there, -1 that it rises higher, 0 that it ends level. The guard bounds the climb.
    int top = c.y;
    for (int guard = 0; same(c.x, top + 1) && guard < 100000; ++guard) ++top;
    auto corner = [&](int dx) { return !same(c.x + dx, top) ? 1 : (same(c.x + dx, top + 1) ? -1 : 0); };
    int R = corner(1), L = corner(-1);
    const bool UR = same(c.x + 1, c.y + 1), UL = same(c.x - 1, c.y + 1), U = same(c.x, c.y + 1);
    const bool D = same(c.x, c.y - 1), DR = same(c.x + 1, c.y - 1), DL = same(c.x - 1, c.y - 1);
    const bool Rt = same(c.x + 1, c.y), Lt = same(c.x - 1, c.y);
    // A higher neighbour that also fills the diagonal cell is treated as level, so joining it then
    // needs U or the lower diagonal.
    if (UR && R == -1) R = 0;
    if (UL && L == -1) L = 0;
    std::uint8_t mask = 0;
    if (D) {
        mask = 64;
        if (U) mask |= 2;
    } else {
        if (U)
            mask = 2;
        else
            R = L = -1;  // a single cell
    }
    // With R at 1 the side stays open even beside a tile: for a column at y 0 and 1 next to one at
    // y 0 only, the lower cell gets 2, not 10.
    if (Rt && R != 1 && (R == -1 || U || !UR || DR)) mask |= 8;
    if (Lt && L != 1 && (L == -1 || U || !UL || DL)) mask |= 16;
    return mask;
}

}  // namespace zarvo
