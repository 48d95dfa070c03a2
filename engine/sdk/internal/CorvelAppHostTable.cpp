// org.corvel.foundation.apphost.AppHost: the framework's Java side of the application
// host. The host calls run() once per start and uses nothing it returns.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallCorvelAppHost(NativeSimulator& sim)
{
    SimClass cls;
    cls.name = "org.corvel.foundation.apphost.AppHost";
    cls.methods["run"] = {{}, JavaType::Void, {}};
    sim.AddClass(std::move(cls));
}

} // namespace Engine::Sdk::Internal
