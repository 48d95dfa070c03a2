// The storage service: the hub of open data sources, the factory of default ones, and
// the device folder of each storage scope. As a lifecycle handler it saves every open
// record when the application pauses.
//
//   Roaming, Local  <internal storage folder>/Roaming, /Local
//   Cache           the cache folder
//
// StorageServiceAndroid asks the framework's Java side for the two folders (once per
// service); StorageServiceGeneric uses the engine's persistent-data and temporary-cache
// folders. Any other scope is NotImplementedException "Unable to determine a root path
// for storage scope '$<name>'". Main thread only.
#pragma once

#include "engine/sdk/JavaBridge.h"
#include "engine/threading/Task.h"
#include "platform/host/AppHost.h"
#include "platform/storage/DataSourceFactory.h"
#include "platform/storage/DataSourceHub.h"

#include <optional>

namespace Corvel {

class StorageServiceConfig {
public:
    const std::shared_ptr<IDataSourceHub>& DataSources() const { return dataSources_; }
    const std::shared_ptr<IDataSourceFactory>& DataSourceFactory() const { return dataSourceFactory_; }
    void SetDataSourceFactory(std::shared_ptr<IDataSourceFactory> factory) { dataSourceFactory_ = std::move(factory); }

private:
    std::shared_ptr<IDataSourceHub> dataSources_ = std::make_shared<DataSourceHub>();
    std::shared_ptr<IDataSourceFactory> dataSourceFactory_ = std::make_shared<::Corvel::DataSourceFactory>();
};

class StorageServiceBase : public Engine::Object, public IStorageService, public IAppLifecycleHandler {
public:
    static constexpr const char* RoamingDirectory = "Roaming";
    static constexpr const char* LocalDirectory = "Local";
    static constexpr const char* CacheDirectory = "Cache";

    // Null until RunAsync.
    std::shared_ptr<IDataSourceHub> DataSources() override { return dataSources_; }
    std::shared_ptr<IDataSourceFactory> DataSourceFactory() override { return dataSourceFactory_; }

    void OnAppLaunch() override {}
    void OnAppResume() override {}
    // Saves every open record (the hub's SaveAll and its AggregateException).
    void OnAppPause() override;
    void OnAppQuit() override {}

    // Takes the config's hub and factory; completes at once.
    virtual Engine::Task<void> RunAsync(const StorageServiceConfig& config);

protected:
    [[noreturn]] static void ThrowUnknownScope(StorageScope scope);

private:
    std::shared_ptr<IDataSourceHub> dataSources_;
    std::shared_ptr<IDataSourceFactory> dataSourceFactory_;
};

class StorageServiceAndroid final : public StorageServiceBase {
public:
    static constexpr const char* JavaClassName = "org.corvel.foundation.storage.StorageService";

    // Engine::Sdk::JavaException when the Java side cannot answer.
    std::string GetScopeLocation(StorageScope scope) override;

private:
    static const std::shared_ptr<Engine::Sdk::JavaClass>& StorageClass();
    std::string AskJava(const char* method);

    std::optional<std::string> internalStoragePath_;
    std::optional<std::string> cacheStoragePath_;
};

class StorageServiceGeneric final : public StorageServiceBase {
public:
    std::string GetScopeLocation(StorageScope scope) override;
};

} // namespace Corvel
