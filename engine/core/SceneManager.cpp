/*
 * Runs the process-wide world of scenes and components: loading, replacing and unloading scenes,
 * per-frame callbacks and deferred destruction. The state sits in one World, reached through W(),
 * which first makes sure that the persistent and the active scene exist. Between BeginFrame and
 * EndFrame, plain loads and destructions are only queued; EndFrame carries them out, so no scene
 * is replaced while the frame's walks run. Components are listed in creation order, and a freed
 * one leaves a null entry until Compact closes the gaps.
 */
#include "engine/core/SceneManager.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

#include "engine/base/EngineLog.hpp"
#include "engine/base/Guarded.hpp"
#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Scene.hpp"
#include "engine/core/SceneReader.hpp"
#include "engine/resources/Resources.hpp"
#include "engine/routines/DelayedCalls.hpp"

namespace engine {
namespace {

constexpr const char* kPersistentSceneName = "DontDestroyOnLoad";
// Unloading repeats while callbacks keep creating objects in the dying scene; past this
// many rounds the rest is freed without callbacks.
constexpr int kMaxUnloadRounds = 16;

// With text the scene is parsed from it; without, Build reads the file that belongs to the name.
struct QueuedLoad {
    std::string name;
    std::optional<std::string> text;
    std::string source;
};

// Holds a built scene between its reading and its activation, which can lie frames apart. The read
// flag keeps the head of the queue from being built again on each visit.
struct AsyncLoad {
    std::shared_ptr<AsyncOperation> operation;
    std::unique_ptr<Scene> built;
    bool read = false;
};

struct World {
    std::unique_ptr<Scene> persistent;
    std::unique_ptr<Scene> active;
    std::vector<Component*> live;  // every component in creation order; null where one was freed
    // Beside each entry of live: the per-frame callbacks its component was seen to lack
    // (Component::kLacks... bits), so that the frame's walks pass it without touching it.
    std::vector<std::uint8_t> lacks;
    // The number of null entries in live, which lets Compact return at once when there are none.
    std::size_t holes = 0;
    // The depth of the running walks over live. While it is above 0 Compact does nothing, because
    // moving entries would make a walk skip or repeat components.
    int iterating = 0;
    std::vector<Component*> starts;
    std::vector<GameObject*> destroyObjects;
    std::vector<Component*> destroyComponents;
    std::deque<QueuedLoad> loads;
    std::deque<AsyncLoad> asyncLoads;
    Event<const std::string&> unloaded;
    bool inFrame = false;
    int loadDepth = 0;
    std::uint64_t nextInstanceId = 1;
};

World& TheWorld() {
    // Never destroyed: the objects it owns must not be torn down by static destruction.
    static World* world = new World;
    return *world;
}

World& W();

// Raises an event whose handlers are outside code: a throwing handler is logged.
template <class E, class... A>
void Raise(E& event, const char* what, A&&... args) {
    Guarded(
        EngineLog::Error, [what] { return std::string("A handler of ") + what; },
        [&] { event.Invoke(std::forward<A>(args)...); }, kThrewWording);
}

}  // namespace

// Destruction and scene replacement, with access to the objects' internals.
class SceneManagerInternals {
public:
    static void EnsureScenes(World& w) {
        // One test covers both scenes, as they are created together here and dropped together in
        // UnloadAll. The world comes in as a parameter because W() itself calls this function.
        if (w.active) return;
        w.persistent = SceneManager::NewScene(kPersistentSceneName);
        w.persistent->activated_ = true;
        w.active = SceneManager::NewScene("");
        w.active->activated_ = true;
    }

    // Slides the remaining entries down in creation order and moves lacks in step. From A, null, B
    // it makes A, B, and B's liveIndex_ goes from 2 to 1; Unregister finds the entry through that
    // index.
    static void Compact(World& w) {
        if (w.holes == 0 || w.iterating > 0) return;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < w.live.size(); ++i) {
            if (!w.live[i]) continue;
            w.live[kept] = w.live[i];
            w.lacks[kept] = w.lacks[i];
            w.live[kept]->liveIndex_ = kept;
            ++kept;
        }
        w.live.resize(kept);
        w.lacks.resize(kept);
        w.holes = 0;
    }

    template <class F>
    static void ForEachLive(World& w, F&& f) {
        ++w.iterating;
        const std::size_t count = w.live.size();  // components added now wait for the next frame
        for (std::size_t i = 0; i < count; ++i)
            if (Component* c = w.live[i]) f(*c);
        --w.iterating;
    }

    // Calls one per-frame callback on every runnable component that has it, in creation
    // order. A class without it says so at its first call (Component::lacks_); that is
    // noted beside the entry, and later walks skip the entry without loading the component.
    static void RunCallback(World& w, std::uint8_t lacking, void (Component::*callback)(), const char* name) {
        ++w.iterating;
        const std::size_t count = w.live.size();  // components added now wait for the next frame
        for (std::size_t i = 0; i < count; ++i) {
            if ((w.lacks[i] & lacking) != 0) continue;
            Component* c = w.live[i];
            if (!c) continue;
            if ((c->lacks_ & lacking) == 0 && c->Runnable()) c->Call(callback, name);
            // The callback may have led to the component being freed. Its entry is then null, so
            // the comparison fails and the component is not read again.
            if (w.live[i] == c) w.lacks[i] = c->lacks_;
        }
        --w.iterating;
    }

    // Frees nothing, so callbacks still find the whole subtree in place. The loops go by index
    // because a callback may add components or children.
    static void NotifyDestroy(GameObject& object) {
        for (std::size_t i = 0; i < object.components_.size(); ++i) NotifyDestroy(*object.components_[i]);
        for (std::size_t i = 0; i < object.children_.size(); ++i) NotifyDestroy(*object.children_[i]);
    }

    static void NotifyDestroy(Component& c) {
        c.Deactivate(true);
        DelayedCalls::Main().Cancel(c);
        // A component that never awoke gets no OnDestroy. The flag is set before the call, so a
        // nested notification does not deliver it a second time.
        if (c.awoken_ && !c.destroyNotified_) {
            c.destroyNotified_ = true;
            c.Call(&Component::OnDestroy, "OnDestroy");
        }
    }

    // The order matters: mark the subtree, notify it while it is whole, then free it. Detach hands
    // over the owning pointer, and the children go with it.
    static void DestroyObjectNow(GameObject& object) {
        object.MarkDestroyPending();
        NotifyDestroy(object);
        object.Detach().reset();
    }

    static void DestroyComponentNow(Component& c) {
        NotifyDestroy(c);
        auto& list = c.owner_->components_;
        // Looked up only after the notification, whose callbacks may have changed the list.
        auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
        if (it == list.end()) return;
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        // The local owner keeps the component alive until the function returns, so its owner_ can
        // still be read. Forget drops cached look-ups before the component they point to is freed.
        c.owner_->Forget();
    }

    static void ProcessDestroys(World& w) {
        // Each round takes the queues as they stand; what callbacks queue meanwhile lands in the
        // emptied lists and is handled by the next round.
        while (!w.destroyObjects.empty() || !w.destroyComponents.empty()) {
            auto objects = std::exchange(w.destroyObjects, {});
            auto components = std::exchange(w.destroyComponents, {});
            // Choose before freeing anything: every pointer of this round is valid now.
            std::erase_if(components, [](Component* c) { return c->owner_->destroyPending_; });
            // An object whose parent is going is freed by that parent. If a parent and its child
            // are both queued, the child is dropped here and its pointer is not used after the
            // parent has gone.
            std::erase_if(objects, [](GameObject* o) { return o->parent_ && o->parent_->destroyPending_; });
            for (Component* c : components) DestroyComponentNow(*c);
            for (GameObject* o : objects) DestroyObjectNow(*o);
        }
    }

    static void UnloadObjects(Scene& scene) {
        // From now on QueueDestroy marks the objects of this scene without queueing them, so no
        // pointer stays in the queue to something freed below.
        scene.unloading_ = true;
        for (int round = 0; !scene.roots_.empty(); ++round) {
            if (round == kMaxUnloadRounds) {
                EngineLog::Warn("Scene '" + scene.name_ + "': objects kept being created while it unloaded");
                break;
            }
            std::vector<GameObject*> roots = scene.RootObjects();
            // Three passes: all roots are marked before the first callback runs, and all are
            // notified before the first is freed, so OnDestroy can still reach other objects of
            // the scene. Marked roots cannot be moved elsewhere, so Detach finds each one in this
            // scene's list.
            for (GameObject* root : roots) root->MarkDestroyPending();
            for (GameObject* root : roots) NotifyDestroy(*root);
            for (GameObject* root : roots) root->Detach().reset();
        }
        scene.roots_.clear();
    }

    static void Activate(Scene& scene) {
        // Must be set first: a root's RefreshActive reads this flag and would otherwise leave the
        // root inactive.
        scene.activated_ = true;
        // Over a copy: a root may move itself to the persistent scene while it wakes (the
        // singleton pattern), which takes it out of this scene's list.
        const std::vector<GameObject*> roots = scene.RootObjects();
        for (GameObject* root : roots) root->RefreshActive();
    }

    // Replaces the active scene by a built one: the old scene's objects are destroyed (with
    // their callbacks) while it is still the active scene, then the new one is activated.
    static void Replace(World& w, std::unique_ptr<Scene> scene) {
        // Copied because the old scene is gone by the time the event is raised.
        const std::string oldName = w.active->name_;
        ProcessDestroys(w);  // queued destructions are delivered before the scene goes
        UnloadObjects(*w.active);
        // The new scene takes the place in one step, so w.active is not null for code that runs in
        // between. Handlers of the unloaded event already get the new scene as the active one,
        // before Activate has run on it.
        std::unique_ptr<Scene> old = std::exchange(w.active, std::move(scene));
        old.reset();
        if (!oldName.empty()) Raise(w.unloaded, "the scene-unloaded event", oldName);
        Activate(*w.active);
    }

    static std::unique_ptr<Scene> Build(const QueuedLoad& load, std::string& error) {
        if (load.text) {
            return SceneReader::Read(load.name, *load.text, load.source.empty() ? load.name : load.source, error);
        }
        if (load.name.empty()) {
            error = "empty scene name";
            return nullptr;
        }
        const std::string path = "scenes/" + load.name + ".json";
        std::string readError;
        auto text = Resources::ReadText(path, &readError);
        if (!text) {
            error = "scene '" + load.name + "': " + readError;
            return nullptr;
        }
        return SceneReader::Read(load.name, *text, Resources::ContentRoot() + "/" + path, error);
    }

    static bool Perform(World& w, const QueuedLoad& load, std::string& error) {
        // Built before anything is torn down: when the reading fails, the current scene stays as
        // it was.
        auto scene = Build(load, error);
        if (!scene) return false;
        Replace(w, std::move(scene));
        return true;
    }

    // Plain loads requested while another load or the frame ran.
    static void DrainLoads(World& w) {
        // Keeps Busy true, so a load requested by a callback joins this queue and is performed by
        // the same loop. Failures are only logged, since the request has already been answered
        // with true.
        ++w.loadDepth;
        while (!w.loads.empty()) {
            QueuedLoad load = std::move(w.loads.front());
            w.loads.pop_front();
            std::string error;
            if (!Perform(w, load, error)) EngineLog::Error("Scene load failed: " + error);
        }
        --w.loadDepth;
    }

    static void ProcessAsyncLoads(World& w) {
        ++w.loadDepth;
        while (!w.asyncLoads.empty()) {
            // A deque keeps references to its elements valid when others are added at the end, so
            // head survives a callback that requests another asynchronous load.
            AsyncLoad& head = w.asyncLoads.front();
            AsyncOperation& op = *head.operation;
            if (!head.read) {
                head.read = true;
                std::string error;
                head.built = Build({op.sceneName_, std::nullopt, {}}, error);
                if (!head.built) {
                    EngineLog::Error("Scene load failed: " + error);
                    op.error_ = error;
                    Finish(w);
                    continue;
                }
                op.progress_ = 0.9f;
            }
            // Loads finish in the order of their requests: one that may not activate yet holds
            // back those behind it. It stays at the head with progress 0.9 and is looked at again
            // at the next EndFrame.
            if (!op.allowActivation_) break;
            Replace(w, std::move(head.built));
            op.progress_ = 1.0f;
            Finish(w);
        }
        --w.loadDepth;
    }

    static void Finish(World& w) {
        // Taken out and popped before the event, so the operation outlives its queue entry and
        // handlers no longer find it waiting. Failed loads end here too, with error_ already set.
        auto operation = std::move(w.asyncLoads.front().operation);
        w.asyncLoads.pop_front();
        operation->done_ = true;
        Raise(operation->completed_, "a scene load's completion");
    }

    // Accepts null because live has null entries. Objects of a scene that is not activated are
    // refused even when inactive ones are included.
    static bool Findable(const Component* c, bool includeInactive) {
        if (!c || c->IsDestroyed()) return false;
        const GameObject& o = *c->owner_;
        if (!o.scene_ || !o.scene_->activated_) return false;
        return includeInactive || o.activeInHierarchy_;
    }

    static GameObject* FindActive(GameObject& object, bool (*match)(const GameObject&, std::string_view),
                                  std::string_view key) {
        // Gives up the whole branch: below an inactive or pending object there is nothing active
        // that is meant to stay.
        if (!object.activeInHierarchy_ || object.destroyPending_) return nullptr;
        if (match(object, key)) return &object;
        for (auto& child : object.children_)
            if (GameObject* found = FindActive(*child, match, key)) return found;
        return nullptr;
    }

    static GameObject* FindActive(World& w, bool (*match)(const GameObject&, std::string_view), std::string_view key) {
        // The persistent scene is searched first, so its object wins over one with the same name
        // or tag in the active scene.
        for (Scene* scene : {w.persistent.get(), w.active.get()})
            for (auto& root : scene->roots_)
                if (GameObject* found = FindActive(*root, match, key)) return found;
        return nullptr;
    }
};

namespace {

World& W() {
    World& w = TheWorld();
    SceneManagerInternals::EnsureScenes(w);
    return w;
}

void Compact(World& w) { SceneManagerInternals::Compact(w); }

template <class F>
void ForEachLive(World& w, F&& f) {
    SceneManagerInternals::ForEachLive(w, std::forward<F>(f));
}

bool Busy(const World& w) { return w.inFrame || w.loadDepth > 0; }

bool Load(QueuedLoad load, std::string* error) {
    World& w = W();
    if (Busy(w)) {
        w.loads.push_back(std::move(load));
        // Here true means accepted, not loaded; a later failure goes to the log and not to the
        // caller's error string.
        return true;
    }
    std::string reason;
    ++w.loadDepth;
    bool ok = SceneManagerInternals::Perform(w, load, reason);
    --w.loadDepth;
    // Performs the loads that callbacks asked for meanwhile. The result returned is still that of
    // the first load alone.
    SceneManagerInternals::DrainLoads(w);
    Compact(w);
    if (!ok && error) *error = reason;
    return ok;
}

}  // namespace

std::unique_ptr<Scene> SceneManager::NewScene(std::string name) {
    return std::unique_ptr<Scene>(new Scene(std::move(name)));
}

bool SceneManager::LoadScene(const std::string& name, std::string* error) {
    return Load({name, std::nullopt, {}}, error);
}

bool SceneManager::LoadSceneFromText(const std::string& name, std::string_view json, std::string* error,
                                     const std::string& source) {
    return Load({name, std::string(json), source}, error);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>(name);
    // Nothing is read yet: the next EndFrame that reaches this entry builds the scene. The caller
    // shares the operation and can follow its progress there.
    W().asyncLoads.push_back({operation, nullptr, false});
    return operation;
}

Scene& SceneManager::ActiveScene() { return *W().active; }
const std::string& SceneManager::ActiveSceneName() { return W().active->Name(); }
Scene& SceneManager::PersistentScene() { return *W().persistent; }

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    World& w = W();
    // Works on the root because a child is owned by its parent and cannot change scenes alone; the
    // whole tree moves.
    GameObject& root = object.Root();
    if (root.scene_ == w.persistent.get() || root.destroyPending_) return;
    auto owned = root.Detach();
    root.SetSceneRecursive(w.persistent.get());
    w.persistent->roots_.push_back(std::move(owned));
    // Changes nothing for a root that was already active. One taken from a scene not yet activated
    // wakes here, because the persistent scene is.
    root.RefreshActive();
}

GameObject* SceneManager::FindObject(std::string_view name) {
    return SceneManagerInternals::FindActive(
        W(), [](const GameObject& o, std::string_view key) { return o.Name() == key; }, name);
}

GameObject* SceneManager::FindWithTag(std::string_view tag) {
    return SceneManagerInternals::FindActive(
        W(), [](const GameObject& o, std::string_view key) { return o.CompareTag(key); }, tag);
}

Event<const std::string&>& SceneManager::SceneUnloaded() { return W().unloaded; }

void SceneManager::UnloadAll() {
    World& w = W();
    ++w.loadDepth;
    // Callers may still hold these operations, so they are marked done with an error. Their
    // completion event is not raised here.
    for (auto& pending : w.asyncLoads) {
        pending.built.reset();
        pending.operation->error_ = "unloaded before activation";
        pending.operation->done_ = true;
    }
    w.asyncLoads.clear();
    w.loads.clear();
    // Every queued destruction is part of what goes now.
    w.destroyObjects.clear();
    w.destroyComponents.clear();
    const std::string activeName = w.active->Name();
    SceneManagerInternals::UnloadObjects(*w.active);
    if (!activeName.empty()) Raise(w.unloaded, "the scene-unloaded event", activeName);
    // Goes after the active scene, whose callbacks can therefore still reach the persistent
    // objects.
    SceneManagerInternals::UnloadObjects(*w.persistent);
    // Objects that the persistent ones created in the active scene while they went.
    w.active->unloading_ = false;
    SceneManagerInternals::UnloadObjects(*w.active);
    // Callbacks may have queued destructions meanwhile, and those objects have been freed, so the
    // pointers must not reach ProcessDestroys.
    w.destroyObjects.clear();
    w.destroyComponents.clear();
    w.active.reset();
    w.persistent.reset();
    SceneManagerInternals::EnsureScenes(w);
    w.starts.clear();
    --w.loadDepth;
    Compact(w);
}

const std::vector<Component*>& SceneManager::Live() { return W().live; }

bool SceneManager::Findable(const Component* component, bool includeInactive) {
    return SceneManagerInternals::Findable(component, includeInactive);
}

void SceneManager::Register(Component& component) {
    World& w = W();
    // The size before the push is the index of the new entry. live and lacks grow together, so one
    // index serves both.
    component.liveIndex_ = w.live.size();
    w.live.push_back(&component);
    w.lacks.push_back(component.lacks_);
}

void SceneManager::Unregister(Component& component) {
    World& w = TheWorld();
    // Checks the entry itself as well as the range, so a component that was not registered cannot
    // clear another's place. The entry is set to null and not erased, which keeps the indices of
    // running walks valid.
    if (component.liveIndex_ < w.live.size() && w.live[component.liveIndex_] == &component) {
        w.live[component.liveIndex_] = nullptr;
        ++w.holes;
    }
    if (component.startQueued_)
        std::replace(w.starts.begin(), w.starts.end(), &component, static_cast<Component*>(nullptr));
}

void SceneManager::QueueStart(Component& component) {
    component.startQueued_ = true;
    W().starts.push_back(&component);
}

void SceneManager::QueueDestroy(GameObject& object) {
    if (object.destroyPending_) return;
    // Marked at once although it is freed later: look-ups skip it from now on, and a second
    // Destroy returns above without queueing it twice.
    object.MarkDestroyPending();
    // Objects of a scene that is unloading go with it.
    if (object.scene_ && object.scene_->unloading_) return;
    W().destroyObjects.push_back(&object);
}

void SceneManager::QueueDestroy(Component& component) {
    if (component.IsDestroyed()) return;
    component.destroyPending_ = true;
    if (component.owner_->scene_ && component.owner_->scene_->unloading_) return;
    W().destroyComponents.push_back(&component);
}

std::uint64_t SceneManager::NextInstanceId() { return TheWorld().nextInstanceId++; }

void SceneManager::BeginFrame() { W().inFrame = true; }

void SceneManager::RunStarts() {
    World& w = W();
    // Fixed before the loop: a component queued by a Start waits for the next call. With 3 queued
    // and 1 added meanwhile, the first 3 are erased at the end and the new one stays.
    const std::size_t count = w.starts.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = std::exchange(w.starts[i], nullptr);
        if (!c) continue;
        c->startQueued_ = false;
        // A component that is not enabled at this point leaves the queue without having started,
        // and needs to be queued again.
        if (c->started_ || !c->enableDelivered_ || c->IsDestroyed()) continue;
        c->started_ = true;
        c->Call(&Component::Start, "Start");
    }
    w.starts.erase(w.starts.begin(), w.starts.begin() + static_cast<std::ptrdiff_t>(count));
}

void SceneManager::RunFixedUpdate() {
    SceneManagerInternals::RunCallback(W(), Component::kLacksFixedUpdate, &Component::FixedUpdate, "FixedUpdate");
}

void SceneManager::RunUpdate() {
    SceneManagerInternals::RunCallback(W(), Component::kLacksUpdate, &Component::Update, "Update");
}

void SceneManager::RunLateUpdate() {
    SceneManagerInternals::RunCallback(W(), Component::kLacksLateUpdate, &Component::LateUpdate, "LateUpdate");
}

void SceneManager::EndFrame() {
    World& w = W();
    // Destructions go first, then plain loads, then asynchronous ones. inFrame stays true until
    // all are done, so a load requested by one of their callbacks is queued and does not replace a
    // scene in the middle of another replacement.
    SceneManagerInternals::ProcessDestroys(w);
    SceneManagerInternals::DrainLoads(w);
    SceneManagerInternals::ProcessAsyncLoads(w);
    // Destructions asked for by the callbacks of the loads (duplicate singletons).
    SceneManagerInternals::ProcessDestroys(w);
    w.inFrame = false;
    Compact(w);
}

void SceneManager::SendApplicationQuit() {
    ForEachLive(W(), [](Component& c) {
        // Asks for an active object but not for an enabled component, so a disabled one that has
        // awoken is told as well.
        if (c.awoken_ && !c.IsDestroyed() && c.owner_->activeInHierarchy_)
            c.Call(&Component::OnApplicationQuit, "OnApplicationQuit");
    });
}

}  // namespace engine
