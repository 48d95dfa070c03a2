// Store-wide facts: the store kind in use and its purchasing module, the sandbox flag,
// the trusted clock, and the price of each price tier.
#pragma once

#include "engine/sdk/Purchasing.h"

#include <memory>
#include <optional>

namespace ZunKit {
class IServerTimeChecker;
}

namespace Modules::InAppPurchase {

struct StoreItemSettings;

class StoreUtilities {
public:
    static constexpr float OutOfTablePrice = 999.99f;
    static constexpr const char* TierPriceError = "Failed to get price from tier.";
    static constexpr const char* NullServerTimeCheckerWarning =
        "Store plugin: you're about to use null ServerTimeChecker. Is it correct?";

    // The purchasing module's store kind; the test store in the editor outside play mode.
    static Engine::Sdk::AppStore StoreType();
    // The build's Android store target when it is GooglePlay, AmazonAppStore or Samsung,
    // else NotSpecified.
    static Engine::Sdk::AppStore AndroidAppStoreType();
    // Made on first use for AndroidAppStoreType() and kept.
    static const std::shared_ptr<Engine::Sdk::PurchasingModule>& PurchasingModule();

    static std::shared_ptr<ZunKit::IServerTimeChecker> ServerTimeChecker();
    // An absent clock is kept too, after a warning.
    static void SetServerTimeChecker(std::shared_ptr<ZunKit::IServerTimeChecker> checker);

    // A development build.
    static bool IsSandboxEnvironment();

    // Below 1: 0; 1 to 50: the tier less 0.01; 51 to 87: the price table; any other tier
    // logs TierPriceError and gives OutOfTablePrice.
    static float GetTierPrice(int tier);

    // Logs "Store type {0} in {1} is not supported!" for every override of a store kind
    // the store does not support (a check for the catalogue's authors).
    static void CheckStoreItemSettings(const StoreItemSettings& settings);

    // Forgets the module and the clock; with a store kind the next module is made for it
    // instead of the build's target (tests).
    static void ResetForTests(std::optional<Engine::Sdk::AppStore> androidStore = std::nullopt);
};

} // namespace Modules::InAppPurchase
