// The host's module system: the order of initialisation that declared dependencies give,
// lookups by type, the modules found in the scene, and starts that are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/Application.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/SceneManager.hpp"
#include "framework/master/host/MasterServerBehaviour.hpp"
#include "framework/master/host/ServerModuleBehaviour.hpp"
#include "tests/framework/MasterTestSupport.hpp"

namespace zarvo::moduletest {

// Shared by all the modules below, which add their label when they are initialised. It outlives a
// single test, so SetUp and each table row clear it.
std::vector<std::string> journal;

// Base of the test modules: initialising one only writes its label to the journal, so the journal
// is the order of initialisation.
struct Module : ServerModuleBehaviour {
    virtual std::string Label() const = 0;
    void Initialize(IServer&) override { journal.push_back(Label()); }
};
// Not a module type itself. A dependency on it can be met only by a module that also derives from
// it, as Rooms does.
struct IGames {
    virtual ~IGames() = default;
};
// Never handed to a host, so that an optional dependency on it stays unmet and a lookup for it
// finds nothing.
struct Missing : Module {
    std::string Label() const override { return "Missing"; }
};

struct Auth : Module {
    std::string Label() const override { return "Auth"; }
};
struct Chat : Module {
    // The constructors that declare dependencies are defined after all the module types, since
    // Ping and Pong name each other and one of them would otherwise refer to a type not yet
    // defined.
    Chat();
    std::string Label() const override { return "Chat"; }
};
struct Rooms : Module, IGames {
    std::string Label() const override { return "Rooms"; }
};
struct Matchmaker : Module {
    Matchmaker();
    std::string Label() const override { return "Matchmaker"; }
};
struct Lobbies : Module {
    Lobbies();
    std::string Label() const override { return "Lobbies"; }
};
struct Profiles : Module {
    Profiles();
    std::string Label() const override { return "Profiles"; }
};
struct Spawners : Module {
    Spawners();
    std::string Label() const override { return "Spawners"; }
};
struct Games : Module {
    Games();
    std::string Label() const override { return "Games"; }
};
struct Ping : Module {
    Ping();
    std::string Label() const override { return "Ping"; }
};
struct Pong : Module {
    Pong();
    std::string Label() const override { return "Pong"; }
};
struct Broken : Module {
    std::string Label() const override { return "Broken"; }
    void Initialize(IServer& server) override {
        // The label is written before the throw, so the journal shows that an attempt was made,
        // and how many times.
        Module::Initialize(server);
        throw std::runtime_error("no configuration");
    }
};

Chat::Chat() { AddDependency<Auth>(); }
Matchmaker::Matchmaker() { AddDependency<IGames>(); }
// Lobbies and Spawners wait for the same absent module, so neither can go first in a strict pass.
// Games in turn requires Lobbies, and the three together show when a relaxed pass turns strict
// again.
Lobbies::Lobbies() { AddOptionalDependency<Missing>(); }
Profiles::Profiles() { AddOptionalDependency<Auth>(); }
Spawners::Spawners() { AddOptionalDependency<Missing>(); }
Games::Games() { AddDependency<Lobbies>(); }
// A cycle of required dependencies: neither can come first, and unlike an optional dependency a
// required one is never waived.
Ping::Ping() { AddDependency<Pong>(); }
Pong::Pong() { AddDependency<Ping>(); }

namespace {

using Maker = std::function<Module&(engine::GameObject&)>;
// Hides the concrete type behind one signature, so the tables can list modules of different types.
// The component is created as M, and the host still sees that type through the Module reference.
template <class M>
Maker Make() {
    return [](engine::GameObject& object) -> Module& { return object.AddComponent<M>(); };
}

class ServerModulesTest : public mastertest::HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        journal.clear();
        // The master's static state and the journal both outlive a test object, so what an earlier
        // test left must go before a host is made.
        MasterServerBehaviour::ResetForTests();
    }
    void TearDown() override {
        HostTest::TearDown();
        MasterServerBehaviour::ResetForTests();
    }
    // Each module on its own child of `parent`.
    std::vector<Module*> Children(engine::GameObject& parent, const std::vector<Maker>& makers) {
        std::vector<Module*> modules;
        for (const auto& make : makers) modules.push_back(&make(engine::GameObject::Create("module", &parent)));
        return modules;
    }
    // The host hands out its modules by their interface. The cast to a reference throws if one of
    // them is not a test module, instead of yielding null.
    static std::vector<std::string> Labels(const std::vector<IServerModule*>& modules) {
        std::vector<std::string> labels;
        for (auto* m : modules) labels.push_back(dynamic_cast<Module&>(*m).Label());
        return labels;
    }
};

TEST_F(ServerModulesTest, DependenciesDecideTheOrderOfInitialisation) {
    struct Case {
        const char* what;
        std::vector<Maker> registered;  // in registration order
        std::vector<std::string> initialised;
        std::vector<std::string> left;
    };
    // Take Lobbies, Spawners and Games. The strict pass starts none, so a relaxed pass follows and
    // starts Lobbies without its missing optional module. The rest of that pass is strict again:
    // Spawners must still wait, while Games now has what it requires. Only a later relaxed pass
    // starts Spawners, which gives Lobbies, Games, Spawners.
    const std::vector<Case> cases = {
        {"a required module registered later is waited for", {Make<Chat>(), Make<Auth>()}, {"Auth", "Chat"}, {}},
        {"a base-type dependency is met by a module derived from it",
         {Make<Matchmaker>(), Make<Rooms>()},
         {"Rooms", "Matchmaker"},
         {}},
        {"a present optional dependency is waited for", {Make<Profiles>(), Make<Auth>()}, {"Auth", "Profiles"}, {}},
        {"a missing optional dependency initialises only once nothing else can",
         {Make<Lobbies>(), Make<Chat>(), Make<Auth>()},
         {"Auth", "Chat", "Lobbies"},
         {}},
        {"each initialisation makes the rest of a relaxed pass strict again",
         {Make<Lobbies>(), Make<Spawners>(), Make<Games>()},
         {"Lobbies", "Games", "Spawners"},
         {}},
        {"modules that require each other never initialise",
         {Make<Ping>(), Make<Auth>(), Make<Pong>()},
         {"Auth"},
         {"Ping", "Pong"}},
        {"a module whose Initialize throws is left out and tried once",
         {Make<Broken>(), Make<Auth>()},
         {"Broken", "Auth"},
         {"Broken"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        auto& host = MakeHost();
        for (const auto& make : c.registered) host.AddModule(make(engine::GameObject::Create("module")));
        // The result is true only when no module is left over. The repeated call must give the
        // same result and add nothing to the journal, so Broken is not tried a second time.
        EXPECT_EQ(host.InitializeModules(), c.left.empty()) << c.what;
        EXPECT_EQ(host.InitializeModules(), c.left.empty()) << c.what;  // a second round changes nothing
        EXPECT_EQ(journal, c.initialised) << c.what;
        EXPECT_EQ(Labels(host.GetUninitializedModules()), c.left) << c.what;
        // Every initialised module has to point back to the host that initialised it.
        for (auto* m : host.GetInitializedModules()) EXPECT_EQ(m->Server(), &host) << c.what;
        // Each row makes its own host and modules, so the objects of this row are cleared away
        // before the next.
        engine::Application::Reset();
    }
}

TEST_F(ServerModulesTest, ModulesAddedLaterJoinThePasses) {
    auto& host = MakeHost();
    host.AddModule(engine::GameObject::Create("chat").AddComponent<Chat>());
    // Chat requires Auth, which is not registered yet, so the round ends with Chat left over but
    // still waiting.
    EXPECT_FALSE(host.InitializeModules());
    // Adding Auth this way also gives the waiting modules another chance: Auth is initialised
    // first and Chat follows in the same call.
    host.AddModuleAndInitialize(engine::GameObject::Create("auth").AddComponent<Auth>());
    EXPECT_EQ(journal, (std::vector<std::string>{"Auth", "Chat"}));
    EXPECT_TRUE(host.GetUninitializedModules().empty());
}

TEST_F(ServerModulesTest, GetModuleTakesTheExactTypeFirstThenTheFirstThatIsOne) {
    // A type derived from Auth and registered before it, so a lookup that simply took the first
    // match would return this one for Auth.
    struct LoudAuth : Auth {};
    auto& host = MakeHost();
    auto& chat = engine::GameObject::Create("chat").AddComponent<Chat>();
    auto& loud = engine::GameObject::Create("loud").AddComponent<LoudAuth>();
    auto& auth = engine::GameObject::Create("auth").AddComponent<Auth>();
    auto& rooms = engine::GameObject::Create("rooms").AddComponent<Rooms>();
    // The modules are passed as plain Module references, so the lookups below work only if the
    // host files each one under its actual type.
    for (Module* m : std::vector<Module*>{&chat, &loud, &auth, &rooms}) host.AddModule(*m);

    EXPECT_EQ(host.GetModule<Auth>(), &auth);  // registered under Auth itself
    EXPECT_EQ(host.GetModule<LoudAuth>(), &loud);
    // Rooms has two bases, and its IGames part has an address of its own, so the expected pointer
    // needs the same cast.
    EXPECT_EQ(host.GetModule<IGames>(), dynamic_cast<IGames*>(&rooms));
    EXPECT_EQ(host.GetModule<Module>(), &chat);  // the first registered one that is a Module
    EXPECT_EQ(host.GetModule<Missing>(), nullptr);
    // The Rooms given here was never added. The question is whether its type is registered, not
    // whether this very object is.
    EXPECT_TRUE(host.ContainsModule(engine::GameObject::Create("other").AddComponent<Rooms>()));

    EXPECT_THROW(host.AddModule(engine::GameObject::Create("again").AddComponent<Auth>()), ModuleError);
    // The same refusal once more, this time caught to read the message, which names the type in
    // full.
    try {
        host.AddModule(engine::GameObject::Create("again").AddComponent<Auth>());
    } catch (const ModuleError& error) {
        EXPECT_STREQ(error.what(), "A module already exists in the server: zarvo::moduletest::Auth");
    }
}

TEST_F(ServerModulesTest, StartFindsTheActiveModulesBelowTheHostOrInEveryScene) {
    auto& host = MakeHost();
    const auto below = Children(host.Owner(), {Make<Chat>(), Make<Auth>()});
    // Sits below Chat, so the depth-first search meets Chat, Rooms and then Auth. In the first
    // pass Chat has to wait while Rooms and Auth are initialised, and Chat follows in the second.
    auto& deeper = engine::GameObject::Create("deeper", &below[0]->Owner()).AddComponent<Rooms>();
    auto& off = engine::GameObject::Create("off", &host.Owner());
    off.AddComponent<Matchmaker>();
    // An inactive object hides its modules from the search, even directly below the host.
    off.SetActive(false);
    auto& elsewhere = engine::GameObject::Create("elsewhere").AddComponent<Profiles>();

    std::vector<std::string> events;
    // An empty journal at this moment shows that Started is raised before any module is
    // initialised.
    host.Started.Subscribe([&] { events.push_back(journal.empty() ? "Started before modules" : "late"); });
    ASSERT_TRUE(host.StartServer(5123));
    EXPECT_EQ(SocketOf(host).listens, std::vector<int>{5123});
    EXPECT_TRUE(host.IsRunning());
    EXPECT_EQ(events, std::vector<std::string>{"Started before modules"});
    // Registration follows the scene search: the host's object first, depth-first.
    EXPECT_EQ(journal, (std::vector<std::string>{"Rooms", "Auth", "Chat"}));
    // By default only the host's own object and what lies below it is searched, so the module on a
    // separate object is not picked up.
    EXPECT_EQ(host.GetModule<Profiles>(), nullptr);
    EXPECT_EQ(host.GetModule<Rooms>(), &deeper);

    auto& everywhere = MakeHost("Everywhere");
    // With this off, the search covers every scene and finds the same Profiles that the first host
    // passed over.
    everywhere.LookInChildrenOnly = false;
    ASSERT_TRUE(everywhere.StartServer(5124));
    EXPECT_EQ(everywhere.GetModule<Profiles>(), &elsewhere);
    EXPECT_EQ(everywhere.GetModule<Matchmaker>(), nullptr);  // its object is inactive
}

// Modules are collected after Started: a module that a Started handler puts below the
// host is registered and initialised with the others.
TEST_F(ServerModulesTest, ModulesAreCollectedOnceStartedHasRun) {
    auto& host = MakeHost();
    Children(host.Owner(), {Make<Rooms>()});
    // Runs during StartServer, when Rooms is already in place but nothing has been collected. Auth
    // is created last, so it comes last in the search.
    host.Started.Subscribe([&] { engine::GameObject::Create("late", &host.Owner()).AddComponent<Auth>(); });
    ASSERT_TRUE(host.StartServer(5000));
    EXPECT_EQ(journal, (std::vector<std::string>{"Rooms", "Auth"}));
}

// The scene's keys are defaults: the keys a deployment sets replace them at the start.
TEST_F(ServerModulesTest, TheDeploymentsPermissionKeysReplaceTheScenes) {
    auto& master = MakeHost<MasterServerBehaviour>();
    master.Permissions = {{"scene-key", 1}};
    const char* saved = std::getenv("ZARVO_PERMISSION_KEYS");
    // The text is copied because setenv may change or free what the pointer from getenv refers to.
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("ZARVO_PERMISSION_KEYS", "deployed-key=3", 1);
    // The result is kept and asserted only after the variable is restored. A failing ASSERT leaves
    // the test at once, and the changed value would then leak into later tests.
    const bool started = master.StartServer();
    if (previous)
        ::setenv("ZARVO_PERMISSION_KEYS", previous->c_str(), 1);
    else
        ::unsetenv("ZARVO_PERMISSION_KEYS");
    ASSERT_TRUE(started);
    EXPECT_EQ(master.Permissions, (std::vector<ServerBehaviour::PermissionEntry>{{"deployed-key", 3}}));
}

TEST_F(ServerModulesTest, StartsThatWouldRunWithAModuleMissingAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ServerBehaviour&)> arrange;
        std::string error;
        // Whether the socket was asked to listen at all. A failed attempt counts too, as the port
        // row shows.
        bool listened;
    };
    // The rows fail at three points of the start: while the modules are collected, in a Started
    // handler, and on the port itself. A handler and a duplicate can only fail after listening has
    // begun, so in those rows the socket has to be closed again.
    const std::vector<Case> cases = {
        {"two modules of one type",
         [&](ServerBehaviour& host) {
             Children(host.Owner(), {Make<Auth>(), Make<Chat>(), Make<Auth>()});
         },
         "A module already exists in the server: zarvo::moduletest::Auth", true},  // refused after Started
        {"a store factory that fails in Started",
         [&](ServerBehaviour& host) {
             Children(host.Owner(), {Make<Auth>()});
             host.Started.Subscribe([] { throw std::runtime_error("cannot open the database"); });
         },
         "A Started handler failed: cannot open the database", true},
        {"a port that cannot be listened on",
         [&](ServerBehaviour& host) {
             Children(host.Owner(), {Make<Auth>()});
             SocketOf(host).listenError = "address in use";
         },
         "Failed to listen on port 5000: address in use", true},
    };
    for (const auto& c : cases) {
        journal.clear();
        MasterServerBehaviour::ResetForTests();
        auto& master = MakeHost<MasterServerBehaviour>();
        int masterStarted = 0;
        // MasterStarted is static and the handler refers to a local counter, so the subscription
        // has to be removed before the counter goes out of scope at the end of the row.
        auto token = MasterServerBehaviour::MasterStarted().Subscribe([&](MasterServerBehaviour&) { ++masterStarted; });
        c.arrange(master);

        EXPECT_FALSE(master.StartServer()) << c.what;
        EXPECT_EQ(master.LastStartError(), c.error) << c.what;
        EXPECT_EQ(!SocketOf(master).listens.empty(), c.listened) << c.what;
        // Listening was tried in every row, but none may leave the port open after the refusal.
        EXPECT_FALSE(SocketOf(master).listening) << c.what;
        EXPECT_FALSE(master.IsRunning()) << c.what;
        // Not even the modules that could have run are initialised. In the first row the duplicate
        // Auth is found while collecting, before the first Auth or Chat gets its turn.
        EXPECT_TRUE(journal.empty()) << c.what;
        EXPECT_EQ(masterStarted, 0) << c.what;
        EXPECT_TRUE(MasterServerBehaviour::StartFailed()) << c.what;
        EXPECT_FALSE(MasterServerBehaviour::IsMasterRunning()) << c.what;
        // A refused start also asks the application to quit, so the process does not go on without
        // a master.
        EXPECT_TRUE(engine::Application::QuitRequested()) << c.what;
        const auto errors = Lines("MasterServerBehaviour", LogLevel::Error);
        ASSERT_FALSE(errors.empty()) << c.what;
        EXPECT_EQ(errors.back(), "The master server did not start on port 5000: " + c.error + ". The process ends.");
        MasterServerBehaviour::MasterStarted().Unsubscribe(token);
        engine::Application::Reset();
    }
}

TEST_F(ServerModulesTest, TheMasterReportsItsModulesAndStartsOnce) {
    auto& master = MakeHost<MasterServerBehaviour>();
    // The Starting line is logged at Debug and would not appear below without this.
    master.MasterLogger().SetLogLevel(LogLevel::Debug);
    // Ping and Pong can never be initialised, yet the start succeeds: modules left over are
    // reported as a warning, unlike the failures that refuse a start.
    Children(master.Owner(), {Make<Ping>(), Make<Auth>(), Make<Pong>()});
    int masterStarted = 0;
    auto token = MasterServerBehaviour::MasterStarted().Subscribe([&](MasterServerBehaviour& started) {
        EXPECT_EQ(&started, &master);
        ++masterStarted;
    });

    ASSERT_TRUE(master.StartServer());
    EXPECT_EQ(SocketOf(master).listens, std::vector<int>{5000});
    EXPECT_EQ(masterStarted, 1);
    EXPECT_TRUE(MasterServerBehaviour::IsMasterRunning());
    EXPECT_EQ(Lines("MasterServerBehaviour", LogLevel::Debug), std::vector<std::string>{"Starting on port: 5000..."});
    EXPECT_EQ(Lines("MasterServerBehaviour", LogLevel::Info), std::vector<std::string>{"Started on port: 5000"});
    // The list of modules that did start is a Warn as well and comes second, directly after the
    // list of those left over.
    EXPECT_EQ(
        Lines("MasterServerBehaviour", LogLevel::Warn),
        (std::vector<std::string>{"Some of the Master Server modules failed to initialize: \nzarvo::moduletest::Ping \n"
                                  "zarvo::moduletest::Pong",
                                  "Successfully initialized modules: \nzarvo::moduletest::Auth"}));

    const auto entries = logs.Entries().size();
    // The call returns true because the master is running, not because it moved to port 6000.
    // There is no new listen, no log line and no second MasterStarted.
    EXPECT_TRUE(master.StartServer(6000));  // running already: nothing happens
    EXPECT_EQ(logs.Entries().size(), entries);
    EXPECT_EQ(SocketOf(master).listens.size(), 1u);
    EXPECT_EQ(masterStarted, 1);
    MasterServerBehaviour::MasterStarted().Unsubscribe(token);
}

TEST_F(ServerModulesTest, TheMasterIsOnePerProcessAndSurvivesSceneLoads) {
    auto& parent = engine::GameObject::Create("Holder");
    // Placed below a parent on purpose: the master has to detach itself and move to the persistent
    // scene, as the checks below show.
    auto& master = engine::GameObject::Create("Master", &parent).AddComponent<MasterServerBehaviour>();
    EXPECT_EQ(MasterServerBehaviour::Instance(), &master);
    EXPECT_EQ(master.Owner().Parent(), nullptr);
    EXPECT_EQ(master.Owner().GetScene(), &engine::SceneManager::PersistentScene());
    EXPECT_EQ(master.Port, MasterServerBehaviour::DefaultPort);

    // The second master destroys its own object and leaves the first instance in place. The object
    // can still be asked for its state here, as no frame has run since.
    auto& second = engine::GameObject::Create("Second").AddComponent<MasterServerBehaviour>();
    EXPECT_TRUE(second.Owner().IsDestroyed());
    EXPECT_EQ(MasterServerBehaviour::Instance(), &master);
    EXPECT_EQ(sockets.size(), 1u);  // the duplicate made no socket

    // Loading a scene must neither remove the master nor hide it from a search by name.
    ASSERT_TRUE(engine::SceneManager::LoadSceneFromText("Other", R"({"objects": [{"name": "Grass"}]})"));
    EXPECT_EQ(MasterServerBehaviour::Instance(), &master);
    EXPECT_EQ(engine::SceneManager::FindObject("Master"), &master.Owner());
}

TEST_F(ServerModulesTest, ADestroyedModuleLeavesTheRegistry) {
    auto& host = MakeHost();
    Module* auth = Children(host.Owner(), {Make<Auth>()})[0];
    ASSERT_TRUE(host.StartServer(5000));
    ASSERT_EQ(host.GetModule<Auth>(), auth);
    engine::Destroy(auth->Owner());
    // The registry is read only after a frame, so that a destruction left to the frame loop has
    // been carried out.
    engine::Application::RunFrame();
    EXPECT_EQ(host.GetModule<Auth>(), nullptr);
    // The module has to leave this list as well as the lookup by type, or the host would keep a
    // pointer to a destroyed component.
    EXPECT_TRUE(host.GetInitializedModules().empty());
}

}  // namespace
}  // namespace zarvo::moduletest
