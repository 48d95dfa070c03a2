/*
 * Resolves storage scopes to folders and saves the open data sources when the application pauses.
 * RunAsync supplies the hub and the factory; a pause that arrives earlier does nothing. The
 * Android variant asks Java through a class handle shared by its instances and remembers the two
 * folders in each instance, while the generic variant asks the engine's paths on every call.
 */
#include "platform/storage/StorageService.h"

#include "engine/core/Runtime.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Path.h"
#include "framework/common/BuildInfo.h"

namespace Corvel {

// ---------------------------------------------------------------- base

void StorageServiceBase::OnAppPause()
{
    if (dataSources_) dataSources_->SaveAll();
}

Engine::Task<void> StorageServiceBase::RunAsync(const StorageServiceConfig& config)
{
    // The pointers are copied, so a factory set on the config later does not reach this service. A
    // second call replaces the hub, and OnAppPause then no longer saves what is open in the
    // previous one.
    dataSources_ = config.DataSources();
    dataSourceFactory_ = config.DataSourceFactory();
    return Engine::Task<void>::CompletedTask();
}

void StorageServiceBase::ThrowUnknownScope(StorageScope scope)
{
    throw NotImplementedException("Unable to determine a root path for storage scope '$" + ::Corvel::ToString(scope) + "'");
}

// ---------------------------------------------------------------- phone

const std::shared_ptr<Engine::Sdk::JavaClass>& StorageServiceAndroid::StorageClass()
{
    // Looked up once for the run of the engine, as a process would.
    static auto* storageClass = new std::shared_ptr<Engine::Sdk::JavaClass>();
    // The static initializer connects the handler once, on the first call. Each engine
    // initialization then drops the cached class, so the next call looks it up again. The
    // pointer's holder is never deleted, so the handler can reset it however late it runs.
    static const bool hooked = (Engine::Runtime::Initialized().Connect([] { storageClass->reset(); }), true);
    (void)hooked;
    if (!*storageClass) *storageClass = Engine::Sdk::JavaBridge::Require()->FindClass(JavaClassName);
    return *storageClass;
}

std::string StorageServiceAndroid::AskJava(const char* method)
{
    const auto& javaClass = StorageClass();
    const Engine::Sdk::JavaValue answer = Engine::Sdk::JavaBridge::Require()->CallStatic(*javaClass, method, {});
    return Engine::Sdk::JavaValueAs<std::string>(answer, *javaClass, method);
}

std::string StorageServiceAndroid::GetScopeLocation(StorageScope scope)
{
    switch (scope) {
    case StorageScope::Roaming:
    case StorageScope::Local:
        // Roaming and Local share this one answer and differ only in the subfolder added to it.
        // When AskJava throws, the optional stays empty and the next call asks again.
        if (!internalStoragePath_) internalStoragePath_ = AskJava("getInternalStoragePath");
        return Engine::Path::Combine(*internalStoragePath_, scope == StorageScope::Roaming ? RoamingDirectory : LocalDirectory);
    case StorageScope::Cache:
        if (!cacheStoragePath_) cacheStoragePath_ = AskJava("getCacheStoragePath");
        // The cache folder is returned as it is, without a CacheDirectory subfolder.
        return *cacheStoragePath_;
    default: break;
    }
    ThrowUnknownScope(scope);
}

// ---------------------------------------------------------------- generic

std::string StorageServiceGeneric::GetScopeLocation(StorageScope scope)
{
    switch (scope) {
    case StorageScope::Roaming: return Engine::Path::Combine(Engine::AppPaths::PersistentDataPath(), RoamingDirectory);
    case StorageScope::Local: return Engine::Path::Combine(Engine::AppPaths::PersistentDataPath(), LocalDirectory);
    case StorageScope::Cache: return Engine::AppPaths::TemporaryCachePath();
    default: break;
    }
    // ThrowUnknownScope is marked noreturn, which is why no return statement has to follow it.
    ThrowUnknownScope(scope);
}

} // namespace Corvel

BRIM_TYPE(Corvel::StorageServiceBase, "Modules.Corvel", .Implements<Corvel::IStorageService>())
BRIM_TYPE(Corvel::StorageServiceAndroid, "Modules.Corvel", .Base<Corvel::StorageServiceBase>().Implements<Corvel::IStorageService>())
BRIM_TYPE(Corvel::StorageServiceGeneric, "Modules.Corvel", .Base<Corvel::StorageServiceBase>().Implements<Corvel::IStorageService>())
