/*
 * Finds the storage service of the attached host for the data model singletons, and throws unless
 * both its hub and its factory exist, so callers can use either without a null check.
 */
#include "platform/storage/DataModelSingleton.h"

#include "engine/types/Exceptions.h"

namespace Corvel::Internal {

IStorageService& CurrentStorageService()
{
    const AppHostPtr& host = AppHost::Instance();
    if (!host) throw Engine::InvalidOperationException("No application host is attached: the data model singletons need its storage service.");
    IStorageService& storage = *host->StorageService();
    if (!storage.DataSources() || !storage.DataSourceFactory())
        throw Engine::InvalidOperationException("The storage service has not been started: it has no data source hub yet.");
    return storage;
}

} // namespace Corvel::Internal
