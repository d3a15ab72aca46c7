#pragma once
// The autotile family: tile assets with a type stamp, extra sprite sets for tile tools and
// the mask of the eight neighbouring cells that hold a tile of the same type. In a tilemap
// every autotile draws as a plain tile with its own sprite.
//
// Mask bits: 1 up-right, 2 up, 4 up-left, 8 right, 16 left, 32 down-right, 64 down,
// 128 down-left (x to the right, y up). A new asset gets a random 64-bit stamp; a stored
// asset keeps the stamp it was made with.
#include <cstdint>
#include <vector>

#include "engine/render/Tilemap.hpp"

namespace zarvo {

class Auto_Tile_Base : public engine::Tile {
public:
    std::int64_t id_tile_type;
    engine::SpriteRef preview;

    Auto_Tile_Base();
    explicit Auto_Tile_Base(std::int64_t storedStamp) : id_tile_type(storedStamp) {}

    virtual std::uint8_t Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const;

protected:
    // The autotile at a cell, or none.
    static const Auto_Tile_Base* At(const engine::Tilemap& map, int x, int y);
    bool SameStamp(const Auto_Tile_Base* other) const { return other && other->id_tile_type == id_tile_type; }
};

class A1_Water_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;
    float animation_Speed = 1;
    float animation_Start_time = 1;
    std::vector<engine::SpriteRef> frame1, frame2, frame3;
};

class A1_WaterFall_Tile : public A1_Water_Tile {
public:
    using A1_Water_Tile::A1_Water_Tile;
    std::uint8_t Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const override;
};

class RPGM_XP_Water_Tile : public A1_Water_Tile {
public:
    using A1_Water_Tile::A1_Water_Tile;
    std::vector<engine::SpriteRef> frame4;
};

class A2_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;
    std::vector<engine::SpriteRef> tile_Variants;
};

class A3_Tile : public A2_Tile {
public:
    using A2_Tile::A2_Tile;
    std::uint8_t Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const override;
};

class A4_Top_Tile : public A2_Tile {
public:
    using A2_Tile::A2_Tile;
    std::uint8_t Compute_Neighbours(engine::Cell cell, const engine::Tilemap& map) const override;
};

class A5_Tile : public Auto_Tile_Base {
public:
    using Auto_Tile_Base::Auto_Tile_Base;
};

}  // namespace zarvo
