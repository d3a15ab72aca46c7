/*
 * Lets creature code run without a real network, clock or content files: a test builds objects,
 * advances time by whole frames and reads back what was recorded. SetUp installs the network and
 * random source, empties the template dictionaries and adds the one skill that MakeMonster names,
 * so a derived SetUp has to call it first. The installed services are members of the test object,
 * and TearDown uninstalls them before that object goes away. Tests steer the world through the
 * network's server, client and observers fields, and see its effects in the recorded calls, spawns
 * and log lines.
 */
#pragma once
// Shared pieces of the creature tests: a fresh engine on a manual clock with the log
// captured, a recording stand-in for the multiplayer layer, a seeded random source, a
// scripted player creature, and skill and item templates made in code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/RegisterComponentTypes.hpp"
#include "engine/app/Application.hpp"
#include "engine/base/LogConsole.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/physics2d/BoxCollider2D.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/random/Random.hpp"
#include "engine/reflect/MethodRegistry.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/time/ManualClock.hpp"
#include "engine/time/Time.hpp"
#include "tests/framework/LogCapture.hpp"
#include "world/content/GameConfig.hpp"
#include "world/creatures/DirectAgent.hpp"
#include "world/creatures/Monster.hpp"
#include "world/creatures/RegisterCreatureComponents.hpp"
#include "world/drops/LootTaker.hpp"
#include "world/items/EquipmentItem.hpp"
#include "world/items/PotionItem.hpp"
#include "world/items/ScriptableItem.hpp"
#include "world/services/WorldNetwork.hpp"
#include "world/services/WorldRandom.hpp"
#include "world/skills/BuffSkill.hpp"
#include "world/skills/TargetDamageSkill.hpp"

namespace zarvo::test {

// Records what the world sends; observers and sides are set by the test.
class RecordingNetwork : public IWorldNetwork {
public:
    // One client call as it would go on the wire. The object is kept by name, so the record stays
    // readable after the object is destroyed.
    struct Call {
        std::string object;
        std::uint32_t hash;
        int channel;
        std::vector<std::uint8_t> arguments;
    };

    // The default is a server without a client side. Tests of tints, names and damage numbers
    // switch `client` on.
    bool server = true;
    bool client = false;
    // Zero is not the same as none: with 0 a creature's state machine rests, while with none it
    // runs, which most tests here rely on.
    std::optional<std::size_t> observers;  // none: no observer lists
    std::vector<Call> calls;
    std::vector<std::string> spawned;
    std::vector<std::string> unspawned;

    bool IsServer() const override { return server; }
    bool IsClient() const override { return client; }
    std::optional<std::size_t> ObserverCount(const engine::GameObject&) const override { return observers; }
    std::uint32_t NetId(const engine::GameObject& o) const override {
        return static_cast<std::uint32_t>(o.InstanceId());
    }
    // No id resolves to an object, so nothing in these tests can be reached through its network
    // id.
    engine::GameObject* FindObject(std::uint32_t) const override { return nullptr; }
    void SendClientCall(const engine::GameObject& o, const ClientCallInfo& call,
                        std::vector<std::uint8_t> args) override {
        // The call is stored and not delivered. A test that wants the client's reaction calls the
        // Rpc method itself.
        calls.push_back({o.Name(), call.hash, call.channel, std::move(args)});
    }
    void Spawn(engine::GameObject& o) override { spawned.push_back(o.Name()); }
    void Unspawn(engine::GameObject& o) override {
        // The name is taken before the object is destroyed. Unlike Spawn, this has to act for
        // real, because tests check that the object is gone.
        unspawned.push_back(o.Name());
        engine::Destroy(o);
    }
    void ListChanged(const engine::Component&, std::uint32_t, SyncListOp, std::size_t) override {}

    // The texts of the RpcAudioEffect calls, in order.
    std::vector<std::string> Sounds() const {
        std::vector<std::string> sounds;
        // The text follows a length of two bytes, which the offset of 2 skips.
        for (const auto& c : calls)
            if (c.hash == Monster::kRpcAudioEffect.hash)
                sounds.emplace_back(c.arguments.begin() + 2, c.arguments.end());
        return sounds;
    }
};

// A scripted player: it stands still, can be hit and takes loot while `accepts` is set.
class StandInPlayer : public Entity, public LootTaker {
public:
    // Cleared, it makes both loot methods return false and record nothing, and the drop then stays
    // on the ground.
    bool accepts = true;
    std::int64_t credited = 0;
    std::vector<ItemSlot> taken;

    EntityKind Kind() const override { return EntityKind::Player; }
    bool HasCastWeapon() const override { return true; }
    // Excludes the player itself and creatures whose health is 0.
    bool CanAttack(const Entity& e) const override { return &e != this && e.health() > 0; }
    std::int32_t LootTakerHealth() const override { return health(); }
    bool TakeLootDropGold(std::int64_t gold) override {
        if (!accepts) return false;
        credited += gold;
        return true;
    }
    bool TakeLootItem_DropItem(DropItem&, const ItemSlot& slot) override {
        if (!accepts) return false;
        taken.push_back(slot);
        return true;
    }

protected:
    // Returning the current state means that the player never changes state by its own step. A
    // change seen in a test comes from elsewhere.
    std::string UpdateServer() override { return state(); }
    void UpdateClient() override {}
};

class CreatureTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Application::Reset();
        clock = &engine::Application::UseManualClock();
        engine::LogConsole::SetSink([this](engine::LogSeverity, std::string_view line) { log.emplace_back(line); });
        // Registration is process-wide while SetUp runs for each test, so the flag limits it to
        // the first one.
        static bool registered = false;
        if (!registered) {
            engine::RegisterComponentTypes();
            RegisterCreatureComponents();
            engine::MethodRegistry::Register<StandInPlayer>().Inherit<Entity>();
            registered = true;
        }
        engine::Physics2D::ResetSettings();
        WorldNetwork::Install(&network);
        WorldRandom::Install(&random);
        // Empty dictionaries let each test add the same names again, since AddSkill and AddItem
        // expect Add to succeed.
        ScriptableSkill::SetDict(TemplateDictionary<ScriptableSkill>());
        ScriptableItem::SetDict(TemplateDictionary<ScriptableItem>());
        auto bite = std::make_unique<TargetDamageSkill>();
        bite->name = "Normal Bite";
        bite->learnDefault = true;
        // At 0.25 s a frame the cast of 1 s takes four frames, and with no cooldown the next one
        // can follow at once.
        bite->castTime = {1, 0};
        bite->cooldown = {0, 0};
        bite->castRange = {1, 0};
        AddSkill(std::move(bite));
    }
    void TearDown() override {
        if (HasFailure()) {
            for (const auto& line : log) std::printf("log: %s\n", line.c_str());
            for (const auto& e : logs.Entries()) std::printf("log: %s\n", e.message.c_str());
        }
        // The reset comes while the network and random source are still installed, so objects that
        // go away here still find them.
        engine::Application::Reset();
        WorldNetwork::Install(nullptr);
        WorldRandom::Install(nullptr);
        // The sink captures this test object and would write into it after its destruction if it
        // stayed set.
        engine::LogConsole::SetSink({});
    }

    // Frames of exactly representable length, so that timers end on a known frame.
    void Frames(int count, double seconds = 0.25) { engine::Application::RunFrames(count, seconds); }
    // Lines of the engine log and messages of the world's loggers that contain `part`.
    int LoggedCount(std::string_view part) const {
        // An entry counts once however often it contains `part`. Both sources are added up, so a
        // message that reached both would count twice.
        int n = 0;
        for (const auto& line : log) n += line.find(part) != std::string::npos;
        for (const auto& entry : logs.Entries()) n += entry.message.find(part) != std::string::npos;
        return n;
    }
    bool Logged(std::string_view part) const { return LoggedCount(part) > 0; }

    // A creature of kind T with a straight-line agent and a 1x1 body at (x, y).
    template <class T>
    T& Make(const std::string& name, float x, float y, bool body = false) {
        engine::GameObject& o = engine::GameObject::Create(name);
        o.SetPosition({x, y, 0});
        // The agent and the optional body go on before the creature, which therefore finds them in
        // place when it is added.
        o.AddComponent<DirectAgent>();
        if (body) {
            o.AddComponent<engine::Rigidbody2D>();
            o.AddComponent<engine::BoxCollider2D>().size = {1, 1};
        }
        return o.AddComponent<T>();
    }
    Monster& MakeMonster(const std::string& name = "Slime", float x = 0, float y = 0) {
        Monster& m = Make<Monster>(name, x, y);
        m.skillTemplates = {"Normal Bite"};
        // Without random strolls a monster's position and state follow from what the test does.
        m.moveProbability = 0;
        return m;
    }
    // Adds a template to the process's dictionary, which the test set up empty.
    template <class T>
    const T& AddSkill(std::unique_ptr<T> skill) {
        // The reference is taken before the pointer is moved. The template itself stays where it
        // is and lives as long as the dictionary keeps it.
        const T& added = *skill;
        EXPECT_TRUE(const_cast<TemplateDictionary<ScriptableSkill>&>(ScriptableSkill::dict()).Add(std::move(skill)));
        return added;
    }
    template <class T>
    const T& AddItem(const std::string& name) {
        auto item = std::make_unique<T>();
        item->name = name;
        const T& added = *item;
        EXPECT_TRUE(const_cast<TemplateDictionary<ScriptableItem>&>(ScriptableItem::dict()).Add(std::move(item)));
        return added;
    }

    engine::ManualClock* clock = nullptr;
    RecordingNetwork network;
    // The fixed seed gives each test the same sequence of rolls on every run.
    engine::Random random{7};
    std::vector<std::string> log;
    LogCapture logs;
};

}  // namespace zarvo::test
