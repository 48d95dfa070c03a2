/*
 * Wires the storage service into an application host. ConfigureAsync registers the service and
 * RunAsync resolves it from the same container, so they must run in that order. The plugin shares
 * its config with ConfigureStorageService, whose changes reach the service if they are made before
 * RunAsync.
 */
#include "platform/storage/StorageServicePlugin.h"

#include "engine/types/Exceptions.h"
#include "framework/common/SerializedValues.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/ioc/ServiceRegistration.h"

namespace Corvel {

Engine::Task<void> StorageServicePlugin::ConfigureAsync(AppHostPtr host)
{
    Ioc::AddSingletonService<StorageServiceAndroid, IStorageService>(*host->ServiceContainer(), Ioc::ServiceBindingOptions::Exclusive);
    return Engine::Task<void>::CompletedTask();
}

Engine::Task<void> StorageServicePlugin::RunAsync(AppHostPtr host)
{
    auto service = Ioc::GetRequiredService<IStorageService>(*host->ServiceContainer());
    // RunAsync is declared by StorageServiceBase, not by the interface, so a registered
    // IStorageService that does not derive from this base cannot be started here.
    auto storage = std::dynamic_pointer_cast<StorageServiceBase>(service);
    if (!storage) throw InvalidCastException("Unable to cast the registered storage service to StorageServiceBase.");
    // The handler is added before the service has its hub; OnAppPause allows for that.
    Add(*host->AppLifecycleDispatcher(), storage, AppHostLayer::PostInternal, -1000);
    return storage->RunAsync(*config_);
}

IAppHostBuilder& AddStorageService(IAppHostBuilder& builder)
{
    return builder.AddPlugin(std::make_shared<StorageServicePlugin>(std::make_shared<StorageServiceConfig>()));
}

IAppHostBuilder& ConfigureStorageService(IAppHostBuilder& builder, const std::function<void(StorageServiceConfig&)>& action)
{
    auto plugin = builder.GetPlugin<StorageServicePlugin>();
    if (!plugin) throw Engine::InvalidOperationException("The storage service plugin has not been added to the application host builder.");
    // An empty action is accepted and changes nothing, but a missing plugin has already thrown by
    // this point.
    if (action) action(*plugin->Config());
    return builder;
}

std::unique_ptr<CommonAppHostBuilder> CreateDefaultAppHost()
{
    auto builder = std::make_unique<CommonAppHostBuilder>();
    AddStorageService(*builder);
    return builder;
}

} // namespace Corvel

BRIM_TYPE(Corvel::StorageServicePlugin, "Modules.Corvel")
