// Scene loading, the object hierarchy, callbacks in order, deferred destruction, objects
// kept across loads and asynchronous loads with held activation.
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneManager.hpp"
#include "engine/reflect/ComponentRegistry.hpp"
#include "engine/resources/Resources.hpp"
#include "tests/engine/EngineTestSupport.hpp"

namespace enginetest {
namespace {

using engine::GameObject;
using engine::SceneManager;
using engine::Vector3;

// Destroys the object named `victim` in its first Update.
struct Destroyer : Probe {
    std::string victim;
    void Update() override {
        Probe::Update();
        if (GameObject* o = SceneManager::FindObject(victim)) engine::Destroy(*o);
    }
};

// Keeps its first instance across loads and destroys later duplicates, in Awake.
struct Keeper : Probe {
    static inline Keeper* instance = nullptr;
    static inline int starts = 0;
    static inline int updates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
    void Awake() override {
        Probe::Awake();
        if (instance && instance != this) {
            engine::Destroy(Owner());
            return;
        }
        instance = this;
        SceneManager::DontDestroyOnLoad(Owner());
    }
    void OnDestroy() override {
        Probe::OnDestroy();
        if (instance == this) instance = nullptr;
    }
};

// Asks for another scene in its Update.
struct Loader : Probe {
    std::string next;
    void Update() override {
        Probe::Update();
        if (!next.empty()) SceneManager::LoadSceneFromText(next, R"({"objects": [{"name": "Arrived"}]})");
        next.clear();
    }
};

// Has no per-frame callback of its own.
struct Quiet : engine::Component {};

// Writes "<name>.LateUpdate" to its journal; it has no Update.
struct LateOnly : engine::Component {
    std::vector<std::string>* journal = nullptr;
    void LateUpdate() override { journal->push_back(Name() + ".LateUpdate"); }
};

class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::ComponentRegistry::Register<Probe>("Probe");
        engine::ComponentRegistry::Register<Destroyer>("Destroyer").Field("victim", &Destroyer::victim);
        engine::ComponentRegistry::Register<Keeper>("Keeper");
        engine::ComponentRegistry::Register<Loader>("Loader").Field("next", &Loader::next);
        engine::ComponentRegistry::Register<Quiet>("Quiet");
        engine::ComponentRegistry::Register<LateOnly>("LateOnly");
        Keeper::instance = nullptr;
        Keeper::starts = Keeper::updates = 0;
    }
    void Load(const std::string& name, const std::string& json) {
        std::string error;
        ASSERT_TRUE(SceneManager::LoadSceneFromText(name, json, &error)) << error;
        for (auto* p : SceneManager::FindObjectsOfType<Probe>(true)) p->journal = &journal;
    }
    void Attach(Probe& p) { p.journal = &journal; }
};

TEST_F(SceneManagerTest, BuildsTheHierarchyAndCallsBackInOrder) {
    Load("Town", R"({"objects": [
        {"name": "Parent", "position": [10, 0, 1], "components": [{"type": "Probe"}],
         "children": [{"name": "Child", "position": [1, 2, 0], "components": [{"type": "Probe"}],
                       "children": [{"name": "Leaf", "position": [0, 0, 5]}]}]},
        {"name": "Other", "components": [{"type": "Probe"}]}]})");
    // The load itself awakes and enables (journals attached after it): nothing else yet.
    EXPECT_TRUE(journal.empty());

    GameObject* parent = SceneManager::FindObject("Parent");
    ASSERT_NE(parent, nullptr);
    GameObject* leaf = parent->Find("Child/Leaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->Parent()->Name(), "Child");
    EXPECT_EQ(&leaf->Root(), parent);
    EXPECT_EQ(leaf->Position(), (Vector3{11, 2, 6}));
    EXPECT_EQ(parent->GetComponentInChildren<Probe>(), parent->GetComponent<Probe>());
    EXPECT_EQ(leaf->GetComponentInParent<Probe>()->Name(), "Child");
    EXPECT_EQ(SceneManager::ActiveScene().RootCount(), 2u);
    EXPECT_EQ(SceneManager::FindObjectsOfType<Probe>().size(), 3u);

    Frames(1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Parent.Start", "Child.Start", "Other.Start", "Parent.Update", "Child.Update",
                                        "Other.Update", "Parent.LateUpdate", "Child.LateUpdate", "Other.LateUpdate"}));

    // Moving keeps the world position; a parent inside the own subtree is refused.
    ASSERT_TRUE(leaf->SetParent(nullptr));
    EXPECT_EQ(leaf->Position(), (Vector3{11, 2, 6}));
    EXPECT_EQ(SceneManager::ActiveScene().RootCount(), 3u);
    EXPECT_FALSE(parent->SetParent(&parent->Child(0)));
    EXPECT_TRUE(Logged("inside its own subtree"));
}

TEST_F(SceneManagerTest, LookUpsByTypeFollowAddedAndDestroyedComponents) {
    // The answers are kept per type between look-ups; each change of the list shows.
    auto& holder = GameObject::Create("Holder");
    EXPECT_EQ(holder.GetComponent<Probe>(), nullptr);
    auto& first = holder.AddComponent<Probe>();
    EXPECT_EQ(holder.GetComponent<Probe>(), &first) << "added after a look-up that found none";
    EXPECT_EQ(holder.GetComponent<engine::Component>(), &first) << "by a base type";
    auto& second = holder.AddComponent<Destroyer>();  // a Probe too
    EXPECT_EQ(holder.GetComponent<Probe>(), &first);
    EXPECT_EQ(holder.GetComponent<Destroyer>(), &second);
    engine::Destroy(first);
    EXPECT_EQ(holder.GetComponent<Probe>(), &second) << "a pending destruction is passed over at once";
    Frames(1);
    EXPECT_EQ(holder.GetComponent<Probe>(), &second);
    engine::Destroy(second);
    Frames(1);
    EXPECT_EQ(holder.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(holder.GetComponent<Destroyer>(), nullptr);
    EXPECT_EQ(holder.ComponentCount(), 0u);
}

TEST_F(SceneManagerTest, InactiveObjectsWakeWhenActivatedAndStartOnTheNextFrame) {
    Load("Town", R"({"objects": [{"name": "Sleeper", "active": false, "components": [{"type": "Probe"}]}]})");
    EXPECT_TRUE(SceneManager::FindObjectsOfType<Probe>().empty());
    ASSERT_EQ(SceneManager::FindObjectsOfType<Probe>(true).size(), 1u);
    Frames(2);
    EXPECT_TRUE(journal.empty());

    GameObject& sleeper = SceneManager::ActiveScene().Root(0);
    sleeper.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper.Awake", "Sleeper.OnEnable"}));
    Frames(1);
    EXPECT_EQ(journal.at(2), "Sleeper.Start");

    journal.clear();
    sleeper.GetComponent<Probe>()->SetEnabled(false);
    Frames(1);
    sleeper.SetActive(false);  // already disabled: no second OnDisable
    sleeper.SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"Sleeper.OnDisable"}));

    // A component added at run time awakes at once and starts on the next frame.
    auto& added = sleeper.AddComponent<Probe>();
    EXPECT_TRUE(added.IsActiveAndEnabled());
    Attach(added);
    added.label = "Added";
    Frames(1);
    EXPECT_EQ(journal.back(), "Added.LateUpdate");
    EXPECT_EQ(added.updates, 1);
}

TEST_F(SceneManagerTest, DestructionWaitsForTheEndOfTheFrameAndTakesTheChildren) {
    Load("Town", R"({"objects": [
        {"name": "Killer", "components": [{"type": "Destroyer", "fields": {"victim": "Victim"}}]},
        {"name": "Victim", "components": [{"type": "Probe"}],
         "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]}]})");
    GameObject* victim = SceneManager::FindObject("Victim");
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"Killer.Start", "Victim.Start", "Kid.Start", "Killer.Update",
                                                 "Killer.LateUpdate", "Victim.OnDisable", "Victim.OnDestroy",
                                                 "Kid.OnDisable", "Kid.OnDestroy"}));
    (void)victim;  // freed now
    EXPECT_EQ(SceneManager::FindObject("Victim"), nullptr);
    EXPECT_EQ(SceneManager::FindObjectsOfType<Probe>(true).size(), 1u);

    // Destroying one component leaves its object.
    auto& extra = SceneManager::FindObject("Killer")->AddComponent<Probe>();
    Attach(extra);
    extra.label = "Extra";
    engine::Destroy(extra);
    EXPECT_EQ(SceneManager::FindObject("Killer")->GetComponent<Probe>()->Label(), "Killer");
    Frames(1);
    EXPECT_EQ(SceneManager::FindObject("Killer")->ComponentCount(), 1u);
    EXPECT_EQ(journal.back(), "Extra.OnDestroy");
}

// The frame's walks skip the components that lack a callback; a component keeps every
// callback it has when components before it are freed or added after it.
TEST_F(SceneManagerTest, CallbacksFollowTheirComponentsWhenOthersComeAndGo) {
    Load("Town", R"({"objects": [
        {"name": "Still", "components": [{"type": "Quiet"}]},
        {"name": "Late", "components": [{"type": "LateOnly"}]},
        {"name": "Full", "components": [{"type": "Probe"}]}]})");
    SceneManager::FindObject("Late")->GetComponent<LateOnly>()->journal = &journal;
    const std::vector<std::string> frame{"Full.Update", "Late.LateUpdate", "Full.LateUpdate"};
    Frames(1);
    journal.erase(journal.begin(), journal.begin() + 1);  // Full.Start
    EXPECT_EQ(journal, frame);
    for (int round = 0; round < 2; ++round) {
        // A lacking component before them goes (the live list closes up at the frame's
        // end), and another comes after them.
        engine::Destroy(*SceneManager::FindObject(round == 0 ? "Still" : "Again"));
        Frames(1);
        SceneManager::FindObject("Full")->AddComponent<Quiet>();
        GameObject::Create("Again").AddComponent<Quiet>();
        journal.clear();
        Frames(1);
        EXPECT_EQ(journal, frame) << "round " << round;
    }
}

TEST_F(SceneManagerTest, KeptObjectsSurviveLoadsAndDuplicatesAreDestroyedBeforeTheyStart) {
    std::vector<std::string> unloaded;
    SceneManager::SceneUnloaded().Subscribe([&](const std::string& name) { unloaded.push_back(name); });
    const std::string withKeeper = R"({"objects": [{"name": "Hub", "components": [{"type": "Keeper"}]},
                                                    {"name": "Local", "components": [{"type": "Probe"}]}]})";
    Load("Main", withKeeper);
    Frames(1);
    journal.clear();

    Load("Main", withKeeper);  // the same scene again: its Keeper is a duplicate
    Frames(1);
    EXPECT_EQ(unloaded, (std::vector<std::string>{"Main"}));
    auto keepers = SceneManager::FindObjectsOfType<Keeper>();
    ASSERT_EQ(keepers.size(), 1u);
    EXPECT_EQ(keepers[0], Keeper::instance);
    EXPECT_EQ(keepers[0]->Owner().GetScene(), &SceneManager::PersistentScene());
    // The duplicate never started or updated; the new local object did.
    EXPECT_EQ(Keeper::starts, 1);
    EXPECT_EQ(Keeper::updates, 2);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "Local.Start"), journal.end());
    EXPECT_EQ(SceneManager::FindObjectsOfType<Probe>().size(), 2u);  // kept Hub + new Local

    Load("Field", R"({"objects": [{"name": "Grass"}]})");
    EXPECT_EQ(unloaded.back(), "Main");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Field");
    EXPECT_NE(SceneManager::FindObject("Hub"), nullptr);
    EXPECT_EQ(SceneManager::FindObject("Local"), nullptr);
}

TEST_F(SceneManagerTest, LoadRequestedInAFrameHappensAtItsEnd) {
    Load("First", R"({"objects": [{"name": "Door", "components": [{"type": "Loader", "fields": {"next": "Second"}}]},
                                   {"name": "After", "components": [{"type": "Probe"}]}]})");
    Frames(1);
    // The object after the loader still ran its Update in the old scene.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "After.LateUpdate"), journal.end());
    EXPECT_EQ(journal.back(), "After.OnDestroy");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Second");
    EXPECT_NE(SceneManager::FindObject("Arrived"), nullptr);
}

TEST_F(SceneManagerTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    TempFolder content;
    content.Write("scenes/Map.json", R"({"objects": [{"name": "Portal", "components": [{"type": "Probe"}]}]})");
    const std::string previousRoot = engine::Resources::ContentRoot();
    engine::Resources::SetContentRoot(content.Path().string());
    Load("Loading", R"({"objects": [{"name": "Bar"}]})");

    auto load = SceneManager::LoadSceneAsync("Map");
    int completed = 0;
    load->Completed().Subscribe([&] { ++completed; });
    load->SetAllowSceneActivation(false);
    EXPECT_FLOAT_EQ(load->Progress(), 0);
    Frames(1);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    Frames(3);
    EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
    EXPECT_FALSE(load->IsDone());
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Loading");
    EXPECT_EQ(SceneManager::FindObject("Portal"), nullptr);  // built, not yet awake or findable
    EXPECT_TRUE(SceneManager::FindObjectsOfType<Probe>(true).empty());

    load->SetAllowSceneActivation(true);
    Frames(1);
    EXPECT_TRUE(load->IsDone());
    EXPECT_FLOAT_EQ(load->Progress(), 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Map");
    EXPECT_NE(SceneManager::FindObject("Portal"), nullptr);

    auto missing = SceneManager::LoadSceneAsync("Nowhere");
    Frames(1);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_NE(missing->Error().find("not found"), std::string::npos);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Map");
    engine::Resources::SetContentRoot(previousRoot);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A root that moves itself to the persistent scene while it wakes must not hide the roots
// after it from activation.
TEST_F(SceneManagerTest, ARootKeptAcrossLoadsWhileWakingDoesNotSkipTheNextRoot) {
    Load("Main", R"({"objects": [
        {"name": "Kept", "components": [{"type": "Keeper"}]},
        {"name": "After", "components": [{"type": "Probe"}]}]})");
    auto* after = SceneManager::FindObject("After");
    ASSERT_NE(after, nullptr);
    ASSERT_NE(Keeper::instance, nullptr);
    EXPECT_TRUE(after->ActiveInHierarchy());
    engine::Application::RunFrames(1, 1.0 / 60);
    EXPECT_EQ(Keeper::updates, 1);
    EXPECT_GE(after->GetComponent<Probe>()->updates, 1);
}

}  // namespace
}  // namespace enginetest
