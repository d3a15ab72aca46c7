#pragma once
// A master host with the accounts and rooms modules and the game's modules under test, on
// in-memory peers, over a real game database in a fresh folder whose statements run on a
// real database worker. A client's settle waits for the worker before it runs the main
// loop's step, so the store's answers arrive like the host's.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/GameObject.hpp"
#include "framework/master/accounts/AuthModule.hpp"
#include "framework/master/rooms/RoomsModule.hpp"
#include "framework/master/spawners/SpawnersModule.hpp"
#include "persistence/CharacterStore.hpp"
#include "persistence/Database.hpp"
#include "persistence/DatabaseWorker.hpp"
#include "tests/engine/sql/TempFolder.hpp"
#include "tests/framework/MasterTestSupport.hpp"
#include "world/content/GameConfig.hpp"
#include "zones/GameOpCodes.hpp"
#include "zones/IPlayerClasses.hpp"

namespace zarvo::test {

// One class, "Warrior": level 1 at full health and mana, a potion in inventory slot 0 and a
// sword in equipment slot 0.
class FakePlayerClasses final : public IPlayerClasses {
public:
    std::optional<CharacterData> NewCharacter(const std::string& className) const override {
        if (className != "Warrior") return std::nullopt;
        CharacterData c;
        c.className = className;
        c.level = 1;
        c.health = 120;
        c.mana = 30;
        CharacterItem potion;
        potion.name = "체력 물약";
        potion.amount = 1;
        c.inventory = {potion};
        CharacterItem sword = potion;
        sword.name = "전사의 장검";
        c.equipment = {sword};
        return c;
    }
};

class ZonesMasterFixture : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Database::ResetForTests();
        Database::OpenAt(folder.Path() / "Database.sqlite");
        worker = std::make_shared<DatabaseWorker>();
        store = std::make_shared<CharacterStore>(worker);
        config = &engine::GameObject::Create("GameConfig").AddComponent<GameConfig>();
        config->startScene = "Village";
        config->mainScene = "MainDemo";
        config->loadingScene = "Loading";
        config->startPosition = {2, 3, 0};
        config->mapScenes = {"Village", "Field"};
        host = &MakeHost();
        auth = &engine::GameObject::Create("Auth", &host->Owner()).AddComponent<AuthModule>();
        rooms = &engine::GameObject::Create("Rooms", &host->Owner()).AddComponent<RoomsModule>();
        spawners = &engine::GameObject::Create("Spawners", &host->Owner()).AddComponent<SpawnersModule>();
    }
    void TearDown() override {
        worker->Stop();
        HostTest::TearDown();
        Database::ResetForTests();
    }

    // A client logged in under the name through the accounts module (after its key
    // exchange), or attached as a guest. Its account has an `account_info` row unless it is
    // a guest, as the game's account store writes one.
    mastertest::Client Player(const std::string& name, bool guest = false) {
        mastertest::Client client = guest ? LoggedIn(*host, name) : Connect(*host);
        auto settle = client.settle;
        auto waitFor = worker;
        client.settle = [settle, waitFor] {
            waitFor->WaitIdle();
            settle();
        };
        if (guest) {
            auto user = client.serverEnd->GetExtension<IUserExtension>();
            std::static_pointer_cast<mastertest::FakeAccount>(user->AccountData())->row.guest = true;
            return client;
        }
        database->Add(name, "secret", name + "@example.com");
        Database::ExecuteNonQuery("INSERT OR IGNORE INTO account_info VALUES (@name, '', NULL, NULL, 0, 0, 0)",
                                  {{"@name", name}});
        client.Exchange();
        client.Settle();
        const auto answer = client.Encrypted(KelOpCodes::LogIn, {{"username", name}, {"password", "secret"}});
        EXPECT_EQ(answer.status, ResponseStatus::Success) << answer.Text();
        return client;
    }

    static std::int64_t Count(std::string_view sql, Database::Params params = {}) {
        return Database::ExecuteScalar(sql, params).AsInt64();
    }

    template <std::int16_t Code>
    mastertest::Answer Ask(mastertest::Client& client, const typename GameOp<Code>::Request& request) {
        return client.Request(Code, EncodeGameBody(request));
    }

    engine::sql::test::TempFolder folder;
    std::shared_ptr<DatabaseWorker> worker;
    std::shared_ptr<CharacterStore> store;
    GameConfig* config = nullptr;
    ServerBehaviour* host = nullptr;
    AuthModule* auth = nullptr;
    RoomsModule* rooms = nullptr;
    SpawnersModule* spawners = nullptr;
};

}  // namespace zarvo::test
