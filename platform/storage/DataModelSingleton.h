// A record with one process-wide instance, kept by the current host's storage service.
//
//   class Settings : public DataModelSingleton<Settings> { ... BRIM_FIELDS(...) };
//   Settings::Instance()->volume = 0.5f;
//   Settings::Instance()->Save();
//   Settings::CloseInstance();           // saves, unloads; the next Instance loads again
//
// Instance looks the source up in the service's hub under T's type name, adds the default
// source when there is none, and loads it. Without an attached host whose storage service
// has started it is Engine::InvalidOperationException. Main thread only.
#pragma once

#include "platform/host/AppHost.h"
#include "platform/storage/DataSourceFactory.h"
#include "platform/storage/DataSourceHub.h"

namespace Corvel {

namespace Internal {
IStorageService& CurrentStorageService();
}

template <class T>
class DataModelSingleton : public DataModel {
public:
    static std::shared_ptr<T> Instance()
    {
        if (instance_) return instance_;
        IStorageService& storage = Internal::CurrentStorageService();
        const std::string identifier = DataSourceUtilities::GetIdentifierFromType<T>();
        std::shared_ptr<IDataSourceOf<T>> source = DataSourceHubExtensions::GetDataSource<T>(*storage.DataSources(), identifier);
        if (!source) {
            source = storage.DataSourceFactory()->template CreateDefaultDataSource<T>(identifier);
            storage.DataSources()->Add(source);
        }
        source->Load();
        instance_ = source->TypedDataModel();
        return instance_;
    }

    // Takes the instance's source out of the hub (that object only), saves and unloads
    // the record, and forgets the instance. Nothing when there is none. (A static Close
    // would clash with the record's own virtual Close.)
    static void CloseInstance()
    {
        if (!instance_) return;
        std::shared_ptr<T> instance = std::move(instance_);
        // Held here: the hub may have had the only strong reference to it.
        const DataSourcePtr source = instance->DataSource();
        if (source && AppHost::Instance()) Internal::CurrentStorageService().DataSources()->Remove(source);
        instance->DataModel::Close();
    }

private:
    inline static std::shared_ptr<T> instance_;
};

} // namespace Corvel
