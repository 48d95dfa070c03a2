// com.zunkit.Utilities.Utilities: reads of the application manifest and the Amazon
// advertising id.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallUtilities(NativeSimulator& sim)
{
    SimClass cls;
    cls.name = "com.zunkit.Utilities.Utilities";
    // The int meta-data entry named by the argument; answers may be set per key.
    cls.methods["UtilitiesGetMetaDataInt"] = {{JavaType::String}, JavaType::Int, {}};
    cls.methods["UtilitiesGetAmazonAdvertisingId"] = {{}, JavaType::String, {}};
    sim.AddClass(std::move(cls));

    sim.DeclareAnswer("UtilitiesGetMetaDataInt", std::int32_t{1});
    // A device without the Amazon id.
    sim.DeclareAnswer("UtilitiesGetAmazonAdvertisingId", std::string());
}

} // namespace Engine::Sdk::Internal
