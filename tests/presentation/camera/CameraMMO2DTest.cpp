// The follow camera: smooth follow near the target, the jump when it is far, the naming of
// the map area, and a destroyed target.
#include <tuple>

#include "engine/core/SceneManager.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "presentation/camera/CameraMMO2D.hpp"
#include "presentation/camera/csMaps.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace presentationtest {
namespace {

using namespace engine;
using zarvo::CameraMMO2D;

class CameraMMO2DTest : public enginetest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto& cam = GameObject::Create("Main Camera");
        cam.SetPosition({0, 0, -10});
        follow = &cam.AddComponent<CameraMMO2D>();
        target = &GameObject::Create("Player");
        follow->SetTarget(target);
    }
    void UseAreas() {
        auto& maps = GameObject::Create("Maps").AddComponent<zarvo::csMaps>();
        for (auto [name, center, size] : {std::tuple{"마을", Vector3{30, 0, 0}, Vector2{10, 10}},
                                          std::tuple{"사냥터", Vector3{25, 0, 0}, Vector2{40, 40}}}) {
            auto& area = GameObject::Create(name, &maps.Owner());
            area.SetPosition(center);
            auto& box = area.AddComponent<BoxCollider2D>();
            box.size = size;
            box.SetEnabled(false);  // an area, not a physics body
            maps.mapinfo.emplace_back().name = name;
            maps.mapinfo.back().SetBox(&area);
        }
        follow->map = &maps;
        areas = &maps.Owner();
    }
    Vector3 Cam() const { return follow->Owner().Position(); }

    CameraMMO2D* follow = nullptr;
    GameObject* target = nullptr;
    GameObject* areas = nullptr;
};

TEST_F(CameraMMO2DTest, NearTargetsAreFollowedSmoothlyTowardsTheOffset) {
    UseAreas();
    follow->offset = {0, 1};
    target->SetPosition({10, 0, 0});
    follow->Follow(0.02f);
    EXPECT_NEAR(Cam().x, 1.0f, 1e-5);
    EXPECT_NEAR(Cam().y, 0.1f, 1e-5);
    EXPECT_EQ(Cam().z, -10);
    follow->Follow(1.0f);  // frame time × damp above 1
    EXPECT_NEAR(Cam().x, 10.0f, 1e-5);
    EXPECT_NEAR(Cam().y, 1.0f, 1e-5);
}

TEST_F(CameraMMO2DTest, FarTargetsAreJumpedToAndTheFirstAreaNamesTheMap) {
    UseAreas();
    target->SetPosition({28, 0, 0});  // in both areas: the first one names it
    follow->Follow(0.02f);
    EXPECT_EQ(Cam().x, 28);
    EXPECT_EQ(follow->mapname, "마을");
    // Far outside every area (a warp): the camera still lands on the player, the name stays.
    target->SetPosition({-200, 50, 0});
    follow->Follow(0.02f);
    EXPECT_EQ(Cam().x, -200);
    EXPECT_EQ(Cam().y, 50);
    EXPECT_EQ(follow->mapname, "마을");
    // An area whose box object is gone holds nothing: the next one names the map.
    Destroy(*areas->Find("마을"));
    Frames(1, 0.02);
    target->SetPosition({28, 0, 0});
    follow->Follow(0.02f);
    EXPECT_EQ(follow->mapname, "사냥터");
}

TEST_F(CameraMMO2DTest, WithoutAreasTheCameraSitsOnTheTargetAndADestroyedTargetStopsIt) {
    follow->offset = {3, 3};
    target->SetPosition({5, 5, 0});
    Frames(1, 0.02);
    EXPECT_EQ(Cam().x, 5);
    EXPECT_EQ(Cam().y, 5);
    EXPECT_EQ(follow->mapname, "");
    Destroy(*target);
    Frames(2, 0.02);
    EXPECT_EQ(follow->Target(), nullptr);
    EXPECT_EQ(Cam().x, 5);
}

}  // namespace
}  // namespace presentationtest
