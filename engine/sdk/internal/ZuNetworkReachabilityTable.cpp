// com.zunkit.ZuNetworkReachability.ZuNetworkReachability: the network status and its
// change callback.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallZuNetworkReachability(NativeSimulator& sim)
{
    SimClass cls;
    cls.name = "com.zunkit.ZuNetworkReachability.ZuNetworkReachability";
    cls.methods["ZuNetworkReachabilityInit"] = {
        {JavaType::Proxy}, JavaType::Void, [](NativeSimulator& s, const JavaArgs& args) -> JavaValue {
            // Only stores the proxy; this body does not report the current status through it. An
            // argument that holds no proxy puts null in the slot.
            s.SetCallback(NativeSimulator::NetworkSlot, ProxyArg(args, 0));
            return {};
        }};
    // Reads the status apart from the callback; its answer is declared below under the same name.
    cls.methods["ZuNetworkReachabilityNetworkStatus"] = {{}, JavaType::Int, {}};
    sim.AddClass(std::move(cls));

    // Reachable through Wi-Fi.
    sim.DeclareAnswer("ZuNetworkReachabilityNetworkStatus", std::int32_t{2});
}

} // namespace Engine::Sdk::Internal
