// The engine's device identity (DeviceIdentity.h): no advertising id unless one is given,
// and a fixed unique identifier of the simulated device.
#include "engine/sdk/DeviceIdentity.h"
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallDeviceIdentity(NativeSimulator& sim)
{
    sim.DeclareAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string());
    sim.DeclareAnswer(DeviceIdentity::DeviceUniqueIdAnswer, std::string("5a1e0c7d9b3f4e2a8c6d0b1f3e5a7c9d"));
}

} // namespace Engine::Sdk::Internal
