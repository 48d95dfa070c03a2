// The storage service as a plugin of the application host, and the default host builder
// that carries it.
//
//   std::unique_ptr<CommonAppHostBuilder> builder = CreateDefaultAppHost();
//   ConfigureStorageService(*builder, [](StorageServiceConfig& c) { c.SetDataSourceFactory(mine); });
//   Engine::Task<void> started = BuildAndRunAsync(*builder);
//
// Configure registers StorageServiceAndroid as the host's one IStorageService; Run makes
// it a lifecycle handler (layer PostInternal, order -1000) and starts it with the config.
#pragma once

#include "platform/host/CommonAppHostBuilder.h"
#include "platform/storage/StorageService.h"

#include <functional>
#include <memory>

namespace Corvel {

class StorageServicePlugin final : public IAppHostPlugin {
public:
    explicit StorageServicePlugin(std::shared_ptr<StorageServiceConfig> config) : config_(std::move(config)) {}

    const std::shared_ptr<StorageServiceConfig>& Config() const { return config_; }

    AppHostLayer Layer() const override { return AppHostLayer::PostInternal; }
    void Setup(IAppHostBuilder&) override {}
    Engine::Task<void> ConfigureAsync(AppHostPtr host) override;
    Engine::Task<void> RunAsync(AppHostPtr host) override;

private:
    std::shared_ptr<StorageServiceConfig> config_;
};

// Adds a new StorageServicePlugin with a new config; returns the builder.
IAppHostBuilder& AddStorageService(IAppHostBuilder& builder);
// Calls `action` with the config of the storage plugin the builder holds; returns the
// builder. Engine::InvalidOperationException when it holds none.
IAppHostBuilder& ConfigureStorageService(IAppHostBuilder& builder, const std::function<void(StorageServiceConfig&)>& action);

// The host's default builder: a new CommonAppHostBuilder with the storage plugin added.
std::unique_ptr<CommonAppHostBuilder> CreateDefaultAppHost();

} // namespace Corvel
