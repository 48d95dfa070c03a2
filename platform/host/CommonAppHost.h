// The application host the builder makes: its start, its lifecycle processing and the
// scene component that feeds it the engine's callbacks.
//
// Start (RunAsync): attach as AppHost::Instance(); make the persistent scene object
// "CorvelAppHost" with a CommonAppHostBehaviour; start the native side (RunAsyncImpl);
// configure, then run, the plugins of each layer in turn, highest layer first; launch.
// A host is made paused and not launched; launch is followed at once by a resume.
// Launch and resume walk the handlers forward, pause and quit backward; the events
// fire after the handlers on launch and resume and before them on pause and quit.
// Handlers' exceptions during launch, resume and pause propagate and stop that pass;
// quit goes on past them and raises one AggregateException at its end, the AppQuit
// event's error first.
//
// Main thread only, except that the four events may be subscribed from any thread.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/sdk/JavaBridge.h"
#include "engine/types/Object.h"
#include "platform/host/AppHost.h"
#include "platform/host/AppHostPluginsHub.h"
#include "platform/native/internal/SharedEvent.h"

namespace Corvel {

class CommonAppHost;

// An event without arguments whose subscriptions are safe from any thread: Add and
// Remove take a lock; Raise calls the subscribers in subscription order outside it, and
// an exception stops the rest and propagates.
using AppHostEvent = ZunKit::Internal::SharedEvent<>;

// The component on "CorvelAppHost": the application's pause and resume become the
// host's, and its destruction the host's quit.
class CommonAppHostBehaviour final : public Engine::MonoBehaviour {
public:
    std::shared_ptr<CommonAppHost> appHost;

    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;
};

class CommonAppHost : public Engine::Object, public IAppHost {
public:
    static constexpr const char* ObjectName = "CorvelAppHost";

    std::shared_ptr<Ioc::IServiceContainer> ServiceContainer() const override { return serviceContainer_; }
    std::shared_ptr<Ioc::IEventAggregator> EventAggregator() const override { return eventAggregator_; }
    std::shared_ptr<IAppLifecycleDispatcher> AppLifecycleDispatcher() const override { return appLifecycleDispatcher_; }
    std::shared_ptr<IStorageService> StorageService() override;
    Engine::Task<void> RunAsync() override;

    AppHostEvent& AppLaunch() { return appLaunch_; }
    AppHostEvent& AppResume() { return appResume_; }
    AppHostEvent& AppPause() { return appPause_; }
    AppHostEvent& AppQuit() { return appQuit_; }

    // Each does nothing unless the host is in the state it leaves: launch once, resume
    // when launched and paused, pause when launched and running, quit when launched.
    void ProcessAppLaunch();
    void ProcessAppResume();
    void ProcessAppPause();
    // Pauses, raises AppQuit, tells every handler backward, then leaves the host
    // unlaunched and detached; AggregateException when anything of it threw.
    void ProcessAppQuit();

    bool IsLaunched() const { return isLaunched_; }
    bool IsPaused() const { return isPaused_; }
    // The component on the host's scene object; null before the start and once destroyed.
    CommonAppHostBehaviour* Behaviour() const { return appHostBehaviour_.Get(); }
    const std::shared_ptr<AppHostPluginsHub>& Plugins() const { return plugins_; }

protected:
    CommonAppHost(std::shared_ptr<Ioc::IServiceContainer> container, std::shared_ptr<Ioc::IEventAggregator> aggregator,
                  std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher, std::shared_ptr<AppHostPluginsHub> plugins);

    // Makes a host and registers it in its container as the IAppHost, exclusively.
    template <class T, class... Args>
    static std::shared_ptr<T> Make(Args&&... args)
    {
        std::shared_ptr<T> host(new T(std::forward<Args>(args)...));
        host->RegisterInContainer();
        return host;
    }

    // The native side's start.
    virtual Engine::Task<void> RunAsyncImpl() = 0;

    // Each raises the event of its name when it has subscribers.
    virtual void OnAppLaunch();
    virtual void OnAppResume();
    virtual void OnAppPause();
    virtual void OnAppQuit();

private:
    static Engine::Task<void> Start(std::shared_ptr<CommonAppHost> self);
    void RegisterInContainer();

    AppHostEvent appLaunch_;
    AppHostEvent appResume_;
    AppHostEvent appPause_;
    AppHostEvent appQuit_;
    Engine::Handle<CommonAppHostBehaviour> appHostBehaviour_;
    std::shared_ptr<::Corvel::AppLifecycleDispatcher> appLifecycleDispatcher_;
    std::shared_ptr<AppHostPluginsHub> plugins_;
    std::shared_ptr<IStorageService> storageService_;
    bool isLaunched_ = false;
    bool isPaused_ = true;
    std::shared_ptr<Ioc::IServiceContainer> serviceContainer_;
    std::shared_ptr<Ioc::IEventAggregator> eventAggregator_;
};

// The host of the phone: its native start calls the framework's Java side,
// org.corvel.foundation.apphost.AppHost.run().
class CommonAppHostAndroid final : public CommonAppHost {
public:
    static constexpr const char* JavaClassName = "org.corvel.foundation.apphost.AppHost";

    static std::shared_ptr<CommonAppHostAndroid> Create(std::shared_ptr<Ioc::IServiceContainer> container,
                                                        std::shared_ptr<Ioc::IEventAggregator> aggregator,
                                                        std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher,
                                                        std::shared_ptr<AppHostPluginsHub> plugins);

    // The Java class, found by the start and kept for the host's life.
    const std::shared_ptr<Engine::Sdk::JavaClass>& AppHostClass() const { return appHostClass_; }

protected:
    Engine::Task<void> RunAsyncImpl() override;

private:
    friend class CommonAppHost;
    using CommonAppHost::CommonAppHost;
    std::shared_ptr<Engine::Sdk::JavaClass> appHostClass_;
};

// A host without a native side.
class CommonAppHostDummy final : public CommonAppHost {
public:
    static std::shared_ptr<CommonAppHostDummy> Create(std::shared_ptr<Ioc::IServiceContainer> container,
                                                      std::shared_ptr<Ioc::IEventAggregator> aggregator,
                                                      std::shared_ptr<::Corvel::AppLifecycleDispatcher> dispatcher,
                                                      std::shared_ptr<AppHostPluginsHub> plugins);

protected:
    Engine::Task<void> RunAsyncImpl() override { return Engine::Task<void>::CompletedTask(); }

private:
    friend class CommonAppHost;
    using CommonAppHost::CommonAppHost;
};

} // namespace Corvel
