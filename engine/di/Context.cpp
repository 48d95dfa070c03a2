/*
 * Builds one dependency container per context, starts it, and disposes it when the context's
 * object is destroyed. RunWith drives the work and calls two hooks: ConfigureContainer before the
 * installers, so that they find the context's own bindings in place, and BeforeStart after them. A
 * scene context without a parent of its own asks for the project context, so the first scene to
 * run may create and run the project first. The project instance, its setup function and the extra
 * scene bindings are process-wide statics.
 */
#include "engine/di/Context.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/log/Debug.h"

namespace Engine {

// ---------------------------------------------------------------- Context

DiContainer& Context::Container() const
{
    // Tests the container, not the run flag, so installers can already call this while RunWith is
    // under way.
    if (!container_) throw DiException("The context '" + Name() + "' has not run yet");
    return *container_;
}

void Context::AddInstaller(std::shared_ptr<InstallerBase> installer)
{
    // RunWith raises the flag before it loops, so an installer that adds another to its own
    // context throws here instead of growing the list being walked.
    if (ran_) throw DiException("An installer was added to the context '" + Name() + "' after it ran");
    if (!installer) throw DiException("An empty installer was added to the context '" + Name() + "'");
    installers_.push_back({std::move(installer), {}});
}

void Context::AddInstaller(MonoInstaller* installer)
{
    if (ran_) throw DiException("An installer was added to the context '" + Name() + "' after it ran");
    if (!Engine::IsAlive(installer)) throw DiException("An empty installer was added to the context '" + Name() + "'");
    // Only a handle is kept: if the component is destroyed before the run, RunWith finds it empty
    // and throws.
    installers_.push_back({nullptr, Handle<MonoInstaller>(installer)});
}

// A listed component C, a listed asset S and code-added A and B install as C, S, A, B. An empty
// entry ends the run with an exception rather than being skipped.
void Context::RunWith(std::shared_ptr<DiContainer> parent)
{
    if (ran_) throw DiException("The context '" + Name() + "' ran twice");
    // Set before anything can throw, so a failed run cannot be repeated on the same context.
    ran_ = true;
    container_ = DiContainer::Create(std::move(parent));
    try {
        ConfigureContainer(*container_);
        for (const auto& listed : monoInstallers) {
            MonoInstaller* installer = listed.Get();
            if (!installer) throw DiException("An installer component listed on the context '" + Name() + "' is missing");
            container_->Install(*installer);
        }
        for (const auto& listed : scriptableObjectInstallers) {
            if (!listed) throw DiException("An installer asset listed on the context '" + Name() + "' is missing");
            container_->Install(*listed);
        }
        for (const auto& entry : installers_) {
            if (entry.installer) {
                container_->Install(*entry.installer);
            } else if (MonoInstaller* installer = entry.component.Get()) {
                container_->Install(*installer);
            } else {
                throw DiException("An installer component of the context '" + Name() + "' was destroyed before it ran");
            }
        }
        installers_.clear();
        BeforeStart(*container_);
        container_->Start();
    } catch (...) {
        container_->Dispose();
        throw;
    }
}

void Context::OnDestroy()
{
    // Null when the context never ran.
    if (container_) container_->Dispose();
}

// ---------------------------------------------------------------- ProjectContext

namespace {

// A handle, so once the object is destroyed it reads as empty and Instance makes a new context.
Handle<ProjectContext>& ProjectInstance()
{
    static Handle<ProjectContext> instance;
    return instance;
}

std::function<void(ProjectContext&)>& ProjectSetup()
{
    static std::function<void(ProjectContext&)> setup;
    return setup;
}

constexpr const char* kProjectPrefab = "ProjectContext";

// Falls back to a bare object when the prefab is absent, does not load or lacks the component.
ProjectContext* MakeProjectObject()
{
    if (Resources::Exists(kProjectPrefab)) {
        if (GameObject* prefab = Resources::LoadPrefab(kProjectPrefab)) {
            GameObject* copy = Instantiate(prefab);
            if (copy) {
                copy->SetName(kProjectPrefab);
                if (auto* context = copy->GetComponent<ProjectContext>()) return context;
                Debug::LogError("The 'ProjectContext' prefab has no ProjectContext component", copy);
                DestroyImmediate(copy);
            }
        }
    }
    return GameObject::Create(kProjectPrefab)->AddComponent<ProjectContext>();
}

} // namespace

ProjectContext& ProjectContext::Instance()
{
    if (ProjectContext* live = ProjectInstance().Get()) return *live;
    ProjectContext* context = MakeProjectObject();
    DontDestroyOnLoad(context->GetGameObject());
    // Published before setup and installers run, so a call to Instance() from them gets this
    // context instead of making a second one.
    ProjectInstance() = Handle<ProjectContext>(context);
    try {
        if (ProjectSetup()) ProjectSetup()(*context);
        context->RunWith(nullptr);
    } catch (...) {
        // Withdraws the failed context, so the next call to Instance() starts over with a new
        // object.
        ProjectInstance().Reset();
        DestroyImmediate(context->GetGameObject());
        throw;
    }
    return *context;
}

bool ProjectContext::HasInstance() { return ProjectInstance().IsAlive(); }

void ProjectContext::SetSetup(std::function<void(ProjectContext&)> setup) { ProjectSetup() = std::move(setup); }

void ProjectContext::Reset()
{
    ProjectContext* live = ProjectInstance().Get();
    // Cleared before disposal, so HasInstance() is already false while Dispose runs. The setup
    // function is kept for the next project context.
    ProjectInstance().Reset();
    if (!live) return;
    if (live->ContainerPtr()) live->ContainerPtr()->Dispose();
    DestroyImmediate(live->GetGameObject());
}

void ProjectContext::ConfigureContainer(DiContainer& container)
{
    // Objects the project makes live as long as it does: under its own (surviving) object.
    container.SetDefaultParent(GetTransform());
    container.Bind<ProjectContext, Context>().FromInstance(this);
}

// ---------------------------------------------------------------- SceneContext

SceneContext* SceneContext::Create(const std::function<void(SceneContext&)>& setup, std::string name)
{
    GameObject* go = GameObject::Create(std::move(name));
    // Inactive while it is built: otherwise Awake, with autoRun on by default, could run the
    // context before setup has added its installers. When the object is activated below, HasRun()
    // is true and Awake does nothing.
    go->SetActive(false);
    auto* context = go->AddComponent<SceneContext>();
    try {
        if (setup) setup(*context);
        context->Run();
    } catch (...) {
        DestroyImmediate(go);
        throw;
    }
    go->SetActive(true);
    return context;
}

void SceneContext::Run()
{
    // If the project context fails here, this context has not been marked as run and can be tried
    // again.
    std::shared_ptr<DiContainer> parent = parent_ ? parent_ : ProjectContext::Instance().ContainerPtr();
    RunWith(std::move(parent));
}

void SceneContext::Awake()
{
    if (autoRun && !HasRun()) Run();
}

void SceneContext::ConfigureContainer(DiContainer& container)
{
    container.SetScene(GetGameObject()->GetScene());
    container.Bind<SceneContext, Context>().FromInstance(this);
}

namespace {

std::function<void(DiContainer&)>& SceneExtraBindings()
{
    static std::function<void(DiContainer&)> install;
    return install;
}

} // namespace

void SceneContext::SetExtraBindings(std::function<void(DiContainer&)> install) { SceneExtraBindings() = std::move(install); }

void SceneContext::BeforeStart(DiContainer& container)
{
    // Comes before injection so that scene objects can receive these bindings too.
    if (SceneExtraBindings()) SceneExtraBindings()(container);
    // Scene objects that ask for injection get it before anything starts.
    for (GameObject* root : GetGameObject()->GetScene()->GetRootGameObjects()) container.InjectGameObject(root);
}

} // namespace Engine

BRIM_TYPE(Engine::Context, "Engine", .Base<Engine::MonoBehaviour>())
BRIM_COMPONENT(Engine::ProjectContext, "Engine", .Base<Engine::Context>())
BRIM_COMPONENT(Engine::SceneContext, "Engine", .Base<Engine::Context>())
