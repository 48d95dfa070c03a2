// Injection contexts: the project context, made once per process on first use, and
// one scene context per scene, a child of the project context.
//
// A context is a component on its own scene object. Running it makes its container,
// runs its installers in order (those listed in content first, then those added in
// code), injects the components of its scene (scene context), then starts the
// container (NonLazy objects, Initialize by execution order). Destroying the object
// (for a scene context: with its scene) disposes the container. The runtime's shutdown
// disposes every started container, children first.
//
// Code-made scene context:
//     SceneContext::Create([&](SceneContext& ctx) { ctx.AddInstaller<MainSceneInstaller>(); });
// Project context: ProjectContext::SetSetup(fn) names its installers before its first use;
// a "ProjectContext" prefab under content/Resources, when present, is its object.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/di/DiContainer.h"
#include "engine/di/Installer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class Context : public MonoBehaviour {
public:
    // Installers named by content, run before those added in code (components first).
    std::vector<Handle<MonoInstaller>> monoInstallers;
    std::vector<std::shared_ptr<ScriptableObjectInstaller>> scriptableObjectInstallers;
    BRIM_FIELDS(monoInstallers, scriptableObjectInstallers)

    // The container; an error before the context ran.
    DiContainer& Container() const;
    const std::shared_ptr<DiContainer>& ContainerPtr() const { return container_; }
    bool HasRun() const { return ran_; }

    // Installers in the order they will run. Adding after the run is an error.
    void AddInstaller(std::shared_ptr<InstallerBase> installer);
    void AddInstaller(MonoInstaller* installer);
    template <class T, class... Args>
    std::shared_ptr<T> AddInstaller(Args&&... args)
    {
        auto installer = std::make_shared<T>(std::forward<Args>(args)...);
        AddInstaller(std::static_pointer_cast<InstallerBase>(installer));
        return installer;
    }
    // A component installer on the context's own object.
    template <class T>
    T* AddMonoInstaller()
    {
        T* installer = GetGameObject()->template AddComponent<T>();
        AddInstaller(static_cast<MonoInstaller*>(installer));
        return installer;
    }

    void OnDestroy() override;

protected:
    // Makes the container under `parent`, installs, lets the subclass add its part,
    // then starts. An error leaves the context unusable (its container disposed).
    void RunWith(std::shared_ptr<DiContainer> parent);
    virtual void ConfigureContainer(DiContainer&) {}
    virtual void BeforeStart(DiContainer&) {}

private:
    struct Entry {
        std::shared_ptr<InstallerBase> installer;
        Handle<MonoInstaller> component;
    };
    std::vector<Entry> installers_;
    std::shared_ptr<DiContainer> container_;
    bool ran_ = false;
};

class ProjectContext final : public Context {
public:
    // The process-wide context, made, installed and started on first use.
    static ProjectContext& Instance();
    static bool HasInstance();
    // Runs on the new project context before it installs (add installers here). Stays
    // set until replaced; an empty function clears it.
    static void SetSetup(std::function<void(ProjectContext&)> setup);
    // Disposes and destroys the current project context (tests, restarts).
    static void Reset();

protected:
    void ConfigureContainer(DiContainer& container) override;
};

class SceneContext final : public Context {
public:
    // Run in Awake when set (content-made contexts); code-made ones use Create or Run.
    bool autoRun = true;
    BRIM_FIELDS_DERIVED(Context, autoRun)

    // A new scene context on its own object in the active scene: `setup` adds its
    // installers, then it runs; errors propagate to the caller.
    static SceneContext* Create(const std::function<void(SceneContext&)>& setup, std::string name = "SceneContext");

    // Runs as a child of the parent set with SetParentContainer, else of the project context.
    void Run();

    // Runs in every scene context after its installers, before its scene objects are
    // injected and its container starts: tools and tests add bindings to scenes made from
    // content this way. Stays set until replaced; an empty function clears it.
    static void SetExtraBindings(std::function<void(DiContainer&)> install);
    void SetParentContainer(std::shared_ptr<DiContainer> parent) { parent_ = std::move(parent); }

    void Awake() override;

protected:
    void ConfigureContainer(DiContainer& container) override;
    void BeforeStart(DiContainer& container) override;

private:
    std::shared_ptr<DiContainer> parent_;
};

} // namespace Engine
