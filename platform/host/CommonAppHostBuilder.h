// The builder of application hosts, and the calls that build and start one.
//
//   CommonAppHostBuilder builder;
//   builder.AddPlugin(std::make_shared<MyPlugin>()).AddAppLifecycleHandler(handler);
//   Engine::Task<void> started = BuildAndRunAsync(builder);
//
// The builder's container, aggregator, dispatcher and plugin hub are shared with every
// host it builds, not copied. A container or aggregator not set is made on first need.
#pragma once

#include "framework/events/EventAggregator.h"
#include "framework/ioc/ServiceContainer.h"
#include "platform/host/AppHost.h"
#include "platform/host/AppHostPluginsHub.h"

namespace Corvel {

class CommonAppHostBuilder final : public IAppHostBuilder {
public:
    CommonAppHostBuilder() = default;
    CommonAppHostBuilder(const CommonAppHostBuilder&) = delete;
    CommonAppHostBuilder& operator=(const CommonAppHostBuilder&) = delete;

    std::shared_ptr<Ioc::IServiceContainer> ServiceContainer() override;
    std::shared_ptr<Ioc::IEventAggregator> EventAggregator();

    // Only while the current container holds nothing but its three built-in entries (so
    // always as the first call); otherwise Engine::InvalidOperationException.
    CommonAppHostBuilder& SetServiceContainer(std::shared_ptr<Ioc::IServiceContainer> container) override;
    // Only while the current aggregator has no subscribers; otherwise
    // Engine::InvalidOperationException.
    CommonAppHostBuilder& SetEventAggregator(std::shared_ptr<Ioc::IEventAggregator> aggregator);

    // Null is ignored; otherwise the handler joins the dispatcher at layer Application,
    // order 0.
    CommonAppHostBuilder& AddAppLifecycleHandler(AppLifecycleHandlerPtr handler) override;
    // Null is ignored; otherwise the plugin joins the hub, then its Setup runs.
    CommonAppHostBuilder& AddPlugin(AppHostPluginPtr plugin) override;
    AppHostPluginPtr GetPlugin(Engine::TypeId type) const override { return plugins_->GetPlugin(type); }
    using IAppHostBuilder::GetPlugin;

    // A new CommonAppHostAndroid. A second build registers a second host in the same
    // container, which refuses it with its duplicate-entry error.
    AppHostPtr Build() override;

    const std::shared_ptr<AppLifecycleDispatcher>& Dispatcher() const { return appLifecycleDispatcher_; }
    const std::shared_ptr<AppHostPluginsHub>& Plugins() const { return plugins_; }

private:
    std::shared_ptr<Ioc::IServiceContainer> serviceContainer_;
    std::shared_ptr<Ioc::IEventAggregator> eventAggregator_;
    std::shared_ptr<AppLifecycleDispatcher> appLifecycleDispatcher_ = std::make_shared<AppLifecycleDispatcher>();
    std::shared_ptr<AppHostPluginsHub> plugins_ = std::make_shared<AppHostPluginsHub>();
};

// Build(), then the host's RunAsync(), through ApplyEngineExceptionLogger.
Engine::Task<void> BuildAndRunAsync(IAppHostBuilder& builder);
// The same after AddAppLifecycleHandler(handler).
Engine::Task<void> BuildAndRunAsync(IAppHostBuilder& builder, AppLifecycleHandlerPtr handler);

// A continuation of `task` on the main thread: it logs "Thread Id = {0}" with the
// thread's number and, when the task faulted, the task's exception. The continuation
// itself completes normally either way.
Engine::Task<void> ApplyEngineExceptionLogger(Engine::Task<void> task);

} // namespace Corvel
