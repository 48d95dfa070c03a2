/*
 * Collects what an application host needs and hands it over on Build. The container and aggregator
 * are made on first request, and Build asks through the same getters, so a host gets defaults for
 * whatever was never set. Plugins and lifecycle handlers go straight into the shared hub and
 * dispatcher as they are added. Replacing the container or aggregator therefore has to come before
 * anything is put into the current one. The free functions then build, start and log the outcome
 * of the start.
 */
#include "platform/host/CommonAppHostBuilder.h"

#include "engine/log/Debug.h"
#include "engine/types/Exceptions.h"
#include "platform/host/CommonAppHost.h"

#include <atomic>

namespace Corvel {

namespace {

// A container made with default options starts with these: its provider, container and
// scope-factory views of itself.
constexpr int kBuiltInEntries = 3;

// Threads numbered in the order they first ask, from 1.
int CurrentThreadNumber()
{
    // The counter is shared by all threads, while each thread takes its number once and keeps it:
    // the first caller gets 1, the next new thread 2.
    static std::atomic<int> next{1};
    thread_local const int number = next.fetch_add(1);
    return number;
}

} // namespace

std::shared_ptr<Ioc::IServiceContainer> CommonAppHostBuilder::ServiceContainer()
{
    if (!serviceContainer_) serviceContainer_ = std::make_shared<Ioc::ServiceContainer>();
    return serviceContainer_;
}

std::shared_ptr<Ioc::IEventAggregator> CommonAppHostBuilder::EventAggregator()
{
    if (!eventAggregator_) eventAggregator_ = std::make_shared<Ioc::EventAggregator>();
    return eventAggregator_;
}

CommonAppHostBuilder& CommonAppHostBuilder::SetServiceContainer(std::shared_ptr<Ioc::IServiceContainer> container)
{
    // Asking through the getter makes a default container when none exists, so a first call
    // compares 3 > 3 and passes; one added registration gives 4 and throws.
    if (ServiceContainer()->Count() > kBuiltInEntries)
        throw Engine::InvalidOperationException(
            "Failed to change a ServiceContainer implementation because current implementation is already in use. To avoid "
            "this issue you should call SetServiceContainer on top before any other methods of IAppHostBuilder.");
    // A null container is accepted here and makes the next ServiceContainer() call create a
    // default one.
    serviceContainer_ = std::move(container);
    return *this;
}

CommonAppHostBuilder& CommonAppHostBuilder::SetEventAggregator(std::shared_ptr<Ioc::IEventAggregator> aggregator)
{
    if (EventAggregator()->SubscribersCount() > 0)
        throw Engine::InvalidOperationException(
            "Failed to change a EventAggregator implementation because current implementation is already in use. To avoid "
            "this issue you should call SetEventAggregator on top before any other methods of IAppHostBuilder.");
    eventAggregator_ = std::move(aggregator);
    return *this;
}

CommonAppHostBuilder& CommonAppHostBuilder::AddAppLifecycleHandler(AppLifecycleHandlerPtr handler)
{
    if (handler) Add(*appLifecycleDispatcher_, std::move(handler), AppHostLayer::Application, 0);
    return *this;
}

CommonAppHostBuilder& CommonAppHostBuilder::AddPlugin(AppHostPluginPtr plugin)
{
    if (!plugin) return *this;
    // The plugin joins the hub before Setup, which receives this builder and may call back into
    // it. If Setup throws, the plugin stays in the hub.
    plugins_->AddPlugin(plugin);
    plugin->Setup(*this);
    return *this;
}

AppHostPtr CommonAppHostBuilder::Build()
{
    return CommonAppHostAndroid::Create(ServiceContainer(), EventAggregator(), appLifecycleDispatcher_, plugins_);
}

Engine::Task<void> BuildAndRunAsync(IAppHostBuilder& builder)
{
    AppHostPtr host = builder.Build();
    return ApplyEngineExceptionLogger(host->RunAsync());
}

Engine::Task<void> BuildAndRunAsync(IAppHostBuilder& builder, AppLifecycleHandlerPtr handler)
{
    builder.AddAppLifecycleHandler(std::move(handler));
    return BuildAndRunAsync(builder);
}

Engine::Task<void> ApplyEngineExceptionLogger(Engine::Task<void> task)
{
    // The caller gets this source's task, not the host's, so a failed start reaches the log but
    // not whoever awaits the result.
    Engine::TaskCompletionSource<void> logged;
    task.ContinueWith([logged](const Engine::Task<void>& done) mutable {
        Engine::Debug::LogFormat("Thread Id = {0}", CurrentThreadNumber());
        if (done.IsFaulted()) Engine::Debug::LogException(done.Exception());
        logged.TrySetResult();
    });
    return logged.Task();
}

} // namespace Corvel
