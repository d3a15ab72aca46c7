#pragma once
// The process's scenes: one active scene, replaced by each load, and the persistent scene
// "DontDestroyOnLoad" whose objects survive every load. Scenes are JSON files
// (content/scenes/NAME.json) read through the component registry.
//
// A load requested outside a frame happens at once. One requested while a frame or another
// load runs happens at the end of that frame or load (its errors are then logged), so that
// no callback sees its own scene vanish under it. A load builds the new scene completely
// before it touches the current one: a scene with an error leaves the current scene as it
// was. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Event.hpp"
#include "engine/core/AsyncOperation.hpp"

namespace engine {

class Component;
class GameObject;
class Scene;

class SceneManager {
public:
    // Loads content/scenes/NAME.json. False with the reason when it was loaded at once and
    // failed; true when it was loaded or queued.
    static bool LoadScene(const std::string& name, std::string* error = nullptr);
    // Loads a scene described by a JSON text; `source` names it in error messages.
    static bool LoadSceneFromText(const std::string& name, std::string_view json, std::string* error = nullptr,
                                  const std::string& source = {});
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);

    static Scene& ActiveScene();
    static const std::string& ActiveSceneName();
    static Scene& PersistentScene();
    // Moves the object's root to the persistent scene.
    static void DontDestroyOnLoad(GameObject& object);

    // Components of type T (or derived) in creation order, in every loaded scene; by default
    // only those on active objects. Components whose destruction is pending are left out.
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
        std::vector<T*> found;
        for (Component* c : Live())
            if (Findable(c, includeInactive))
                if (auto* typed = dynamic_cast<T*>(c)) found.push_back(typed);
        return found;
    }
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false) {
        for (Component* c : Live())
            if (Findable(c, includeInactive))
                if (auto* typed = dynamic_cast<T*>(c)) return typed;
        return nullptr;
    }
    // The first active object with that name or tag, persistent scene first.
    static GameObject* FindObject(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

    // Raised with the scene's name after its objects were destroyed.
    static Event<const std::string&>& SceneUnloaded();

    // Destroys every object of every scene at once (with OnDisable and OnDestroy) and starts
    // over with an empty active scene. For shutdown and tests.
    static void UnloadAll();

private:
    friend class Application;
    friend class Component;
    friend class GameObject;
    friend class SceneReader;
    friend class SceneManagerInternals;
    friend void Destroy(GameObject& object);
    friend void Destroy(Component& component);

    static std::unique_ptr<Scene> NewScene(std::string name);
    static const std::vector<Component*>& Live();
    static bool Findable(const Component* component, bool includeInactive);

    // Bookkeeping called by objects and components.
    static void Register(Component& component);
    static void Unregister(Component& component);
    static void QueueStart(Component& component);
    static void QueueDestroy(GameObject& object);
    static void QueueDestroy(Component& component);
    static std::uint64_t NextInstanceId();

    // The frame loop's steps.
    static void BeginFrame();
    static void RunStarts();
    static void RunFixedUpdate();
    static void RunUpdate();
    static void RunLateUpdate();
    static void EndFrame();
    static void SendApplicationQuit();
};

}  // namespace engine
