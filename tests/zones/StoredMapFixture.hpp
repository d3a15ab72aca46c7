#pragma once
// A map server with players (MapServerWithPlayers) whose characters live in a real game
// database: a SQLite file in a temporary folder with its worker and character store (Pump
// runs the answers on this loop), a GameConfig whose class templates the stored characters
// are built from, the component types of the object templates (their sprites included), and a navigation mesh
// walkable over 0..20 x 0..20.
#include <memory>
#include <string>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/navigation/NavMesh.hpp"
#include "engine/navigation/NavMeshSource.hpp"
#include "engine/navigation/Navigation.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "presentation/RegisterPresentationComponents.hpp"
#include "replication/RegisterReplicationComponents.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/persistence/StoreMainLoop.hpp"
#include "tests/player/PlayerTestSupport.hpp"
#include "world/RegisterWorldComponents.hpp"
#include "world/content/GameConfig.hpp"

namespace zarvo::test {

class StoredMapTest : public MapServerWithPlayers {
protected:
    void SetUp() override {
        MapServerWithPlayers::SetUp();
        static const bool registered = [] {
            engine::RegisterComponentTypes();
            RegisterWorldComponents();
            RegisterPresentationComponents();
            RegisterReplicationComponents();
            return true;
        }();
        (void)registered;
        Database::ResetForTests();
        Database::OpenAt(folder.Path() / "Database.sqlite");
        worker = std::make_shared<DatabaseWorker>(loop.HandOver());
        store = std::make_shared<CharacterStore>(worker);
        config = &engine::GameObject::Create("GameConfig").AddComponent<GameConfig>();
        config->spawningTemplates = {"Warrior", "Archer", "Magician", "Slime"};
        engine::NavMeshSource source;
        source.AddWalkableBox({0, 0}, {20, 20});
        std::string error;
        const std::shared_ptr<engine::NavMesh> mesh = engine::NavMesh::Build(source, {}, &error);
        ASSERT_TRUE(mesh) << error;
        engine::Navigation::SetMesh(mesh);
    }
    void TearDown() override {
        worker->Stop();
        engine::Navigation::SetMesh(nullptr);
        MapServerWithPlayers::TearDown();
        Database::ResetForTests();
    }

    // Runs the database's answers, `rounds` times (an answer may ask again).
    void Pump(int rounds = 1) {
        for (int i = 0; i < rounds; ++i) {
            worker->WaitIdle();
            loop.Run();
        }
    }

    engine::sql::test::TempFolder folder;
    StoreMainLoop loop;
    std::shared_ptr<DatabaseWorker> worker;
    std::shared_ptr<CharacterStore> store;
    GameConfig* config = nullptr;
};

}  // namespace zarvo::test
