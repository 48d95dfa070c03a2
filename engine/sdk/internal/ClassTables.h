// The call tables of the native simulator, one function per Java class. A new class
// gets its own file here and one line in ClassTables.cpp.
#pragma once

#include "engine/sdk/JavaBridge.h"

namespace Engine::Sdk {
class NativeSimulator;
}

namespace Engine::Sdk::Internal {

void InstallClassTables(NativeSimulator& sim);

// The proxy argument at `index`, or null.
inline JavaProxyPtr ProxyArg(const JavaArgs& args, std::size_t index)
{
    const auto* proxy = index < args.size() ? std::get_if<JavaProxyPtr>(&args[index]) : nullptr;
    return proxy ? *proxy : nullptr;
}

void InstallZuActivity(NativeSimulator& sim);
void InstallUtilities(NativeSimulator& sim);
void InstallZuNetworkReachability(NativeSimulator& sim);
void InstallAndroidOs(NativeSimulator& sim);
void InstallDeviceIdentity(NativeSimulator& sim);
void InstallCorvelAppHost(NativeSimulator& sim);
void InstallGamesServices(NativeSimulator& sim);
void InstallZuNotificationManager(NativeSimulator& sim);
// Answers only: the purchase service's store.
void InstallPurchasing(NativeSimulator& sim);
void InstallZuAppsFlyer(NativeSimulator& sim);

} // namespace Engine::Sdk::Internal
