#pragma once
// The fixture of the world-drawing tests: the presentation fixture with every world,
// player, replication and presentation component type registered, so the sample object
// templates read, and a client's world network installed.
#include "engine/RegisterComponentTypes.hpp"
#include "player/RegisterPlayerComponents.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "tests/presentation/PresentationTestSupport.hpp"
#include "tests/support/ClientWorldStandIns.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "world/services/WorldNetwork.hpp"

namespace presentationtest {

class ClientWorldTest : public PresentationTest {
protected:
    void SetUp() override {
        PresentationTest::SetUp();
        static const bool registered = [] {
            engine::RegisterComponentTypes();
            zarvo::RegisterWorldComponents();
            zarvo::RegisterCreatureComponents();
            zarvo::RegisterPlayerComponents();
            zarvo::RegisterReplicationComponents();
            zarvo::RegisterPresentationComponents();
            return true;
        }();
        (void)registered;
        zarvo::WorldNetwork::Install(&network);
    }
    void TearDown() override {
        PresentationTest::TearDown();
        zarvo::WorldNetwork::Install(nullptr);
    }

    zarvo::test::ClientWorldNetwork network;
};

}  // namespace presentationtest
