// The autotile kinds and their neighbour masks.
#include "presentation/tiles/Auto_Tile_Base.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using namespace zarvo;

// Lays tiles on a map by hand and compares the neighbour mask a tile computes for its cell with a
// known sum. A mask adds a bit for a neighbour that the tile's kind accepts, so one number shows
// both which sides counted and which were ignored.
class AutotileTest : public PresentationTest {};

TEST_F(AutotileTest, AutotileMasksFollowTheirKindsRules) {
    auto& map = GameObject::Create("Map").AddComponent<Tilemap>();
    auto water = std::make_shared<A1_Water_Tile>(1);
    auto fallOther = std::make_shared<A1_WaterFall_Tile>(2);
    map.SetTile({0, 0}, water);
    map.SetTile({1, 0}, fallOther);
    // The right-hand neighbour has another id and still adds its bit, 8.
    EXPECT_EQ(water->Compute_Neighbours({0, 0}, map), 8) << "any waterfall counts for the base rule";

    auto fall = std::make_shared<A1_WaterFall_Tile>(5);
    map.ClearAllTiles();
    for (int x = -1; x <= 1; ++x) map.SetTile({x, 0}, fall);
    map.SetTile({0, 1}, fall);
    map.SetTile({0, -1}, fall);
    // 24 = 8 + 16, the two sides; the equal tiles above and below add nothing.
    EXPECT_EQ(fall->Compute_Neighbours({0, 0}, map), 24);

    auto column = std::make_shared<A3_Tile>(9);
    map.ClearAllTiles();
    for (int x = -1; x <= 1; ++x) map.SetTile({x, 0}, column);
    EXPECT_EQ(column->Compute_Neighbours({0, 0}, map), 24);
    EXPECT_NE(A5_Tile().id_tile_type, A5_Tile().id_tile_type) << "new stamps are random";
}

}  // namespace
}  // namespace presentationtest
