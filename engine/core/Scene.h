// Scenes: named sets of root objects, loaded from content or made at run time.
//
// Objects made at run time go to the active scene. Loading a scene alone (Single)
// destroys the objects of the other loaded scenes except those marked
// DontDestroyOnLoad. A load or unload asked for during a frame happens at the end of
// that frame, so no object is torn down under a running callback.
#pragma once

#include "engine/core/Signal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
class Component;
class SceneObject;

enum class LoadSceneMode { Single = 0, Additive = 1 };

class Scene {
public:
    const std::string& Name() const { return name_; }
    const std::string& Path() const { return path_; }
    int BuildIndex() const { return buildIndex_; }
    int Handle() const { return handle_; }
    bool IsLoaded() const { return loaded_; }
    // False for the hidden scene that holds prefab assets: its objects never wake or tick.
    bool IsLive() const { return live_; }

    int RootCount() const { return static_cast<int>(roots_.size() - holes_); }
    std::vector<GameObject*> GetRootGameObjects() const;
    // In order; never holds a destroyed or moved-away root.
    const std::vector<Transform*>& Roots() const;

private:
    friend class SceneManager;
    friend class Transform;
    friend class GameObject;
    friend class Runtime;
    friend struct ObjectLifecycle;
    friend struct SceneManagerAccess;
    friend struct ObjectLifecycleCloneAccess;

    void AddRoot(Transform* root, int index = -1);
    void RemoveRoot(Transform* root);
    // The list without holes, for changing it in place; call Renumber(first changed index)
    // after moving entries.
    std::vector<Transform*>& RootList();
    void Renumber(std::size_t from) const;
    void Compact() const;

    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    int handle_ = 0;
    bool loaded_ = true;
    bool live_ = true;
    // A removed root leaves a hole (nullptr) that the next read of the list closes, and each
    // root keeps its slot: tearing many roots down one by one (an unload, the templates of a
    // scene load) then costs time in proportion to their number, not to its square.
    mutable std::vector<Transform*> roots_;
    mutable std::size_t holes_ = 0;
};

class SceneManager {
public:
    static Scene* GetActiveScene();
    static bool SetActiveScene(Scene* scene);
    // A new empty scene, loaded at once.
    static Scene* CreateScene(std::string name);
    // Loads "Scenes/<name>" from the content. Returns the scene (filled at the end of the
    // frame when called during one), or nullptr with an error logged when no content
    // loader knows the name.
    static Scene* LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static void UnloadScene(Scene* scene);
    static Scene* GetSceneByName(std::string_view name);
    static int SceneCount();
    static Scene* GetSceneAt(int index);
    // Loaded live scenes, in load order (the DontDestroyOnLoad scene last when it holds objects).
    static std::vector<Scene*> LoadedScenes();
    // Moves a root object (and its children) into another loaded scene.
    static bool MoveGameObjectToScene(GameObject* object, Scene* scene);
    static Scene* DontDestroyOnLoadScene();
    static Scene* AssetScene();

    // Fills a scene from content; installed by the content module.
    using Loader = std::function<bool(Scene& scene, std::string_view name)>;
    static void SetLoader(Loader loader);

    static Signal<Scene*, LoadSceneMode>& SceneLoaded();
    static Signal<Scene*>& SceneUnloaded();
    static Signal<Scene*, Scene*>& ActiveSceneChanged();
};

// Moves the object's root into the scene that survives scene loads.
void DontDestroyOnLoad(SceneObject* object);

} // namespace Engine
