/*
 * Runs the install functions one after another on the same simulator; InstallGamesServices in turn
 * installs the three classes of the games services.
 */
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallClassTables(NativeSimulator& sim)
{
    InstallZuActivity(sim);
    InstallUtilities(sim);
    InstallZuNetworkReachability(sim);
    InstallAndroidOs(sim);
    InstallDeviceIdentity(sim);
    InstallCorvelAppHost(sim);
    InstallGamesServices(sim);
    InstallZuNotificationManager(sim);
    InstallPurchasing(sim);
    InstallZuAppsFlyer(sim);
}

} // namespace Engine::Sdk::Internal
