// The framework's Java side (org.corvel.foundation): the application host, which the
// host calls run() on once per start and uses nothing it returns, and the storage
// service, which answers the device folders of the framework storage: the internal
// storage folder is the engine's persistent-data folder, the cache folder its
// temporary-cache folder.
#include "engine/io/AppPaths.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallCorvelAppHost(NativeSimulator& sim)
{
    SimClass host;
    host.name = "org.corvel.foundation.apphost.AppHost";
    host.methods["run"] = {{}, JavaType::Void, {}};
    sim.AddClass(std::move(host));

    SimClass storage;
    storage.name = "org.corvel.foundation.storage.StorageService";
    storage.methods["getInternalStoragePath"] = {
        {}, JavaType::String, [](NativeSimulator&, const JavaArgs&) -> JavaValue { return AppPaths::PersistentDataPath(); }};
    storage.methods["getCacheStoragePath"] = {
        {}, JavaType::String, [](NativeSimulator&, const JavaArgs&) -> JavaValue { return AppPaths::TemporaryCachePath(); }};
    sim.AddClass(std::move(storage));
}

} // namespace Engine::Sdk::Internal
