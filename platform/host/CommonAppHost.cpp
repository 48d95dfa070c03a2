/*
 * Carries an application host from start to quit. Start makes it the current host, creates a game
 * object whose component passes on the engine's pause and destroy callbacks, awaits the native
 * step, takes the plugins through their layers and then launches. The Process methods are guarded
 * by isLaunched_ and isPaused_, so pause, resume and quit do nothing before launch, and a repeated
 * callback does nothing either. The dispatcher's handlers hear launch and resume before the host's
 * own events, and pause and quit after them.
 */
#include "platform/host/CommonAppHost.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"
#include "platform/host/AggregateException.h"

namespace Corvel {

// ---------------------------------------------------------------- component

void CommonAppHostBehaviour::OnApplicationPause(bool paused)
{
    // Start sets appHost only after the component has been added, so a callback before that has no
    // host to tell.
    if (!appHost) return;
    if (paused) appHost->ProcessAppPause();
    else appHost->ProcessAppResume();
}

void CommonAppHostBehaviour::OnDestroy()
{
    if (appHost) appHost->ProcessAppQuit();
}

// ---------------------------------------------------------------- host

CommonAppHost::CommonAppHost(std::shared_ptr<Ioc::IServiceContainer> container, std::shared_ptr<Ioc::IEventAggregator> aggregator,
                             std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher, std::shared_ptr<AppHostPluginsHub> plugins)
    : appLifecycleDispatcher_(std::move(dispatcher)), plugins_(std::move(plugins)), serviceContainer_(std::move(container)),
      eventAggregator_(std::move(aggregator))
{
}

void CommonAppHost::RegisterInContainer()
{
    // The container is the host's own: an instance registration would make the two keep
    // each other alive, so the entry reaches the host weakly and serves it while it lives.
    std::weak_ptr<Engine::Object> self = shared_from_this();
    // Each call of the factory locks the weak pointer anew and yields null once the host is gone.
    // The entry is transient because a cached result would be a strong reference back to the host.
    Ioc::CreateService(*serviceContainer_, GetType())
        .SetImplementationFactory(Ioc::ServiceFactory([self](Ioc::IServiceProvider&) { return self.lock(); }))
        .BindTo<IAppHost>(Ioc::ServiceBindingOptions::Exclusive)
        .AsTransient();
}

std::shared_ptr<IStorageService> CommonAppHost::StorageService()
{
    // A failed lookup throws before the assignment, so nothing is kept and the next call tries
    // again, by which time a plugin may have registered the service.
    if (!storageService_) storageService_ = Ioc::GetRequiredService<IStorageService>(*serviceContainer_);
    return storageService_;
}

Engine::Task<void> CommonAppHost::RunAsync()
{
    // Start takes the shared pointer by value, so its coroutine frame keeps the host alive across
    // every await; a bare this would not.
    return Start(std::static_pointer_cast<CommonAppHost>(shared_from_this()));
}

Engine::Task<void> CommonAppHost::Start(std::shared_ptr<CommonAppHost> self)
{
    // Attaching comes first, so that when another host is active the start fails before a game
    // object is created.
    AppHost::AttachAppHost(self);

    Engine::GameObject* go = Engine::GameObject::Create(ObjectName);
    auto* behaviour = go->AddComponent<CommonAppHostBehaviour>();
    self->appHostBehaviour_ = behaviour;
    behaviour->appHost = self;
    // Without this a scene change would destroy the object, and the component's OnDestroy would
    // quit the host.
    Engine::DontDestroyOnLoad(go);

    co_await self->RunAsyncImpl();

    // A copy: a plugin's step may add or remove plugins while the start awaits it.
    const std::vector<AppHostPluginsHub::ChunkPtr> chunks = self->plugins_->Chunks();
    for (const auto& chunk : chunks) {
        // Copying the chunk list copies only pointers, so each chunk's plugins are copied when its
        // turn comes. A plugin added meanwhile to a later chunk still takes part; one added to the
        // current chunk does not.
        const std::vector<AppHostPluginPtr> plugins = chunk->Plugins();
        for (const auto& plugin : plugins) co_await plugin->ConfigureAsync(self);
        for (const auto& plugin : plugins) co_await plugin->RunAsync(self);
    }

    // Launching last lets handlers that the plugins registered hear the launch too.
    self->ProcessAppLaunch();
}

void CommonAppHost::ProcessAppLaunch()
{
    if (isLaunched_) return;
    // Set before the walk, so a launch requested from inside a handler returns at once.
    isLaunched_ = true;
    appLifecycleDispatcher_->EnumerateForward([](IAppLifecycleHandler& h) { h.OnAppLaunch(); });
    OnAppLaunch();
    // Takes effect only while isPaused_ is set, so that flag must be set when the host launches.
    ProcessAppResume();
}

void CommonAppHost::ProcessAppResume()
{
    if (!isLaunched_ || !isPaused_) return;
    isPaused_ = false;
    appLifecycleDispatcher_->EnumerateForward([](IAppLifecycleHandler& h) { h.OnAppResume(); });
    OnAppResume();
}

void CommonAppHost::ProcessAppPause()
{
    if (!isLaunched_ || isPaused_) return;
    isPaused_ = true;
    // Mirrors resume: the host's own event goes first and the handlers follow backward, so what
    // was told first on the way up is told last on the way down.
    OnAppPause();
    appLifecycleDispatcher_->EnumerateBackward([](IAppLifecycleHandler& h) { h.OnAppPause(); });
}

void CommonAppHost::ProcessAppQuit()
{
    if (!isLaunched_) return;
    // Does nothing when the host is paused already, so handlers do not get a second pause before
    // quit.
    ProcessAppPause();
    std::vector<std::exception_ptr> errors;
    // A failure in the host's own event is set aside so that the handlers still get their quit; it
    // becomes the first inner error.
    try {
        OnAppQuit();
    } catch (...) {
        errors.push_back(std::current_exception());
    }
    appLifecycleDispatcher_->EnumerateBackwardSafely([](IAppLifecycleHandler& h) { h.OnAppQuit(); }, errors);
    isLaunched_ = false;
    AppHost::DetachAppHost(this);
    // Thrown only after the handlers were told and the host was detached, so a failing quit does
    // not leave this host current. Only the local list is used here, not the host's members.
    if (!errors.empty()) throw AggregateException(std::move(errors));
}

void CommonAppHost::OnAppLaunch()
{
    if (!appLaunch_.Empty()) appLaunch_.Raise();
}

void CommonAppHost::OnAppResume()
{
    if (!appResume_.Empty()) appResume_.Raise();
}

void CommonAppHost::OnAppPause()
{
    if (!appPause_.Empty()) appPause_.Raise();
}

void CommonAppHost::OnAppQuit()
{
    if (!appQuit_.Empty()) appQuit_.Raise();
}

// ---------------------------------------------------------------- variants

std::shared_ptr<CommonAppHostAndroid> CommonAppHostAndroid::Create(std::shared_ptr<Ioc::IServiceContainer> container,
                                                                   std::shared_ptr<Ioc::IEventAggregator> aggregator,
                                                                   std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher,
                                                                   std::shared_ptr<AppHostPluginsHub> plugins)
{
    return Make<CommonAppHostAndroid>(std::move(container), std::move(aggregator), std::move(dispatcher), std::move(plugins));
}

// Not a coroutine: the call is made at once and a finished task returned. An exception leaves
// directly into Start, whose own task then faults.
Engine::Task<void> CommonAppHostAndroid::RunAsyncImpl()
{
    auto bridge = Engine::Sdk::JavaBridge::Require();
    appHostClass_ = bridge->FindClass(JavaClassName);
    // Nothing of the answer is used.
    (void)bridge->CallStatic(*appHostClass_, "run", {});
    return Engine::Task<void>::CompletedTask();
}

std::shared_ptr<CommonAppHostDummy> CommonAppHostDummy::Create(std::shared_ptr<Ioc::IServiceContainer> container,
                                                               std::shared_ptr<Ioc::IEventAggregator> aggregator,
                                                               std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher,
                                                               std::shared_ptr<AppHostPluginsHub> plugins)
{
    return Make<CommonAppHostDummy>(std::move(container), std::move(aggregator), std::move(dispatcher), std::move(plugins));
}

} // namespace Corvel

// The two variants name only their base; IAppHost is declared once, on CommonAppHost.
BRIM_INTERFACE(Corvel::IAppHost, "Modules.Corvel")
BRIM_INTERFACE(Corvel::IStorageService, "Modules.Corvel")
BRIM_TYPE(Corvel::CommonAppHost, "Modules.Corvel", .Implements<Corvel::IAppHost>())
BRIM_TYPE(Corvel::CommonAppHostAndroid, "Modules.Corvel", .Base<Corvel::CommonAppHost>())
BRIM_TYPE(Corvel::CommonAppHostDummy, "Modules.Corvel", .Base<Corvel::CommonAppHost>())
BRIM_COMPONENT(Corvel::CommonAppHostBehaviour, "Modules.Corvel")
