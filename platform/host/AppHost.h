// The framework's application host: one process-wide object that owns a service
// container, an event aggregator, a lifecycle dispatcher and a set of plugins, runs the
// plugins in layer order and turns the engine's pause, resume and destroy callbacks into
// ordered lifecycle calls (CommonAppHost.h). A host is assembled with a builder
// (CommonAppHostBuilder.h), started with RunAsync, and is then AppHost::Instance().
//
// Nothing in the game starts a host; the framework storage reads AppHost::Instance().
#pragma once

#include "engine/threading/Task.h"
#include "engine/types/TypeRegistry.h"
#include "framework/events/EventAggregator.h"
#include "framework/ioc/ServiceTypes.h"
#include "platform/host/AppLifecycleDispatcher.h"

#include <memory>
#include <string>

namespace Corvel {

// What the storage module defines behind its service.
class IDataSourceHub;
class IDataSourceFactory;
enum class StorageScope : std::int32_t;

// The framework storage's service as the host hands it out; the storage module
// implements it and registers it from its plugin.
class IStorageService {
public:
    virtual ~IStorageService() = default;
    virtual std::shared_ptr<IDataSourceHub> DataSources() = 0;
    virtual std::shared_ptr<IDataSourceFactory> DataSourceFactory() = 0;
    virtual std::string GetScopeLocation(StorageScope scope) = 0;
};

class IAppHost {
public:
    virtual ~IAppHost() = default;
    virtual std::shared_ptr<Ioc::IServiceContainer> ServiceContainer() const = 0;
    virtual std::shared_ptr<Ioc::IEventAggregator> EventAggregator() const = 0;
    virtual std::shared_ptr<IAppLifecycleDispatcher> AppLifecycleDispatcher() const = 0;
    // Resolved from the host's container on first read and kept; the container's
    // "There is no service of type '{0}'." when none is registered.
    virtual std::shared_ptr<IStorageService> StorageService() = 0;
    // Attaches the host, starts the native side and the plugins, then launches. Awaits
    // resume on the main thread; any failure faults the task and skips what follows.
    virtual Engine::Task<void> RunAsync() = 0;
};

using AppHostPtr = std::shared_ptr<IAppHost>;

class IAppHostBuilder;

// A part of the host that takes its turn by layer: every plugin of a layer is configured,
// then every plugin of it is run, before the next lower layer begins.
class IAppHostPlugin {
public:
    virtual ~IAppHostPlugin() = default;
    virtual AppHostLayer Layer() const = 0;
    // Called once, when the plugin is added to a builder.
    virtual void Setup(IAppHostBuilder& builder) = 0;
    virtual Engine::Task<void> ConfigureAsync(AppHostPtr host) = 0;
    virtual Engine::Task<void> RunAsync(AppHostPtr host) = 0;
};

using AppHostPluginPtr = std::shared_ptr<IAppHostPlugin>;

class IAppHostBuilder {
public:
    virtual ~IAppHostBuilder() = default;
    virtual std::shared_ptr<Ioc::IServiceContainer> ServiceContainer() = 0;
    virtual IAppHostBuilder& SetServiceContainer(std::shared_ptr<Ioc::IServiceContainer> container) = 0;
    virtual IAppHostBuilder& AddAppLifecycleHandler(AppLifecycleHandlerPtr handler) = 0;
    virtual IAppHostBuilder& AddPlugin(AppHostPluginPtr plugin) = 0;
    // The plugin added for exactly that type, or null.
    virtual AppHostPluginPtr GetPlugin(Engine::TypeId type) const = 0;
    virtual AppHostPtr Build() = 0;

    template <class T>
    std::shared_ptr<T> GetPlugin() const
    {
        return std::dynamic_pointer_cast<T>(GetPlugin(Engine::TypeOf<T>()));
    }
};

// The current host. Main thread; a plain static reference. A new run of the engine
// starts without one.
class AppHost {
public:
    static const AppHostPtr& Instance();
    // Nothing when `host` is current already; `host` becomes current when it is null or
    // none is; otherwise Engine::InvalidOperationException "Another application host is
    // already active.".
    static void AttachAppHost(AppHostPtr host);
    // Clears the current host when it is `host`; otherwise logs the warning "Failed to
    // detach application host because it is not attached." and changes nothing.
    static void DetachAppHost(const IAppHost* host);
};

} // namespace Corvel
