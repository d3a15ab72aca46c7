// Scenes and templates name these components and their settings: each name must make its
// type and each setting must land in its field.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/reflect/ComponentRegistry.hpp"
#include "replication/NetworkProximityCheckerCustom.hpp"
#include "replication/NetworkStartPositionForClass.hpp"
#include "replication/RegisterReplicationComponents.hpp"

namespace zarvo {
namespace {

// Registers the replication components, then works as a scene loader would: it finds a type by its
// name, creates it through the registry and sets fields by name. Reading the typed members
// afterwards shows that each name reaches the right field.
TEST(ReplicationRegistrationTest, TypesAndSettingsByTheirScenesNames) {
    RegisterReplicationComponents();
    for (const char* name : {"NetworkTime", "NetworkName", "NetworkProximityCheckerCustom", "NetworkStartPosition",
                             "NetworkStartPositionForClass", "NetworkNavMeshAgent2D", "PetState"})
        EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;

    const engine::ComponentType* type = engine::ComponentRegistry::Find("NetworkProximityCheckerCustom");
    ASSERT_NE(type, nullptr);
    std::unique_ptr<engine::Component> made = type->create();
    // The reference form of dynamic_cast throws on a mismatch, so a name bound to the wrong type
    // fails the test here.
    auto& checker = dynamic_cast<NetworkProximityCheckerCustom&>(*made);
    // 14 and the 0.5 below differ from the defaults of 10 and 1.0, so a setter that did nothing
    // would be noticed.
    type->FindField("visRange")->set(checker, std::int32_t{14});
    type->FindField("visUpdateInterval")->set(checker, 0.5f);
    type->FindField("checkMethod")->set(checker, std::int32_t{1});
    type->FindField("forceHidden")->set(checker, true);
    // A layer mask, not a layer number: 1 << 8 = 256 selects layer 8.
    type->FindField("castLayers")->set(checker, std::int32_t{1 << 8});
    EXPECT_EQ(checker.visRange, 14);
    EXPECT_EQ(checker.visUpdateInterval, 0.5f);
    EXPECT_EQ(checker.checkMethod, 1);
    EXPECT_TRUE(checker.forceHidden);
    EXPECT_EQ(checker.castLayers, 1 << 8);

    const engine::ComponentType* start = engine::ComponentRegistry::Find("NetworkStartPositionForClass");
    std::unique_ptr<engine::Component> position = start->create();
    start->FindField("playerTemplate")->set(*position, std::string("Warrior"));
    EXPECT_EQ(dynamic_cast<NetworkStartPositionForClass&>(*position).playerTemplate, "Warrior");
    // Only the field's presence is checked, since setting it would need an agent component to
    // point to.
    EXPECT_NE(engine::ComponentRegistry::Find("NetworkNavMeshAgent2D")->FindField("agent"), nullptr);
}

}  // namespace
}  // namespace zarvo
