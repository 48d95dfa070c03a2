// android.os.Build$VERSION: the OS release the device reports.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallAndroidOs(NativeSimulator& sim)
{
    SimClass cls;
    cls.name = "android.os.Build$VERSION";
    cls.stringFields = {"RELEASE"};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("android.os.Build$VERSION.RELEASE", std::string("13"));
}

} // namespace Engine::Sdk::Internal
