/*
 * Answers store questions from one lazily made set of process-wide statics: a purchasing module, a
 * clock and a store override. The store kind comes from the module, which is itself created for
 * the Android target on first need, so asking for the kind can create the module. Tier prices are
 * pure arithmetic plus a table and touch none of that state.
 */
#include "meta/store/StoreUtilities.h"

#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "framework/common/CustomDebug.h"
#include "meta/store/StoreManager.h"
#include "meta/store/StoreSettings.h"
#include "platform/host/PlatformInfo.h"
#include "platform/native/CheckServerTimeService.h"

#include <array>

namespace Modules::InAppPurchase {

using Corvel::CustomDebug;
using Engine::Sdk::AppStore;

namespace {

// Tiers 51 to 87: the steps are uneven, so every price is listed.
constexpr std::array<float, 37> TablePrices = {
    54.99f,  59.99f,  64.99f,  69.99f,  74.99f,  79.99f,  84.99f,  89.99f,  94.99f,  99.99f,
    109.99f, 119.99f, 124.99f, 129.99f, 139.99f, 149.99f, 159.99f, 169.99f, 174.99f, 179.99f,
    189.99f, 199.99f, 209.99f, 219.99f, 229.99f, 239.99f, 249.99f, 299.99f, 349.99f, 399.99f,
    449.99f, 499.99f, 599.99f, 699.99f, 799.99f, 899.99f, 999.99f};
constexpr int FirstTableTier = 51;

struct Statics {
    std::shared_ptr<Engine::Sdk::PurchasingModule> module;
    std::shared_ptr<ZunKit::IServerTimeChecker> serverTimeChecker;
    std::optional<AppStore> androidStoreForTests;
};

Statics& TheStatics()
{
    // Allocated once and never deleted, so no static destructor runs on it at exit; the shutdown
    // hook, connected once, releases the module and the clock instead.
    static auto* statics = new Statics();
    static const bool hooked = (Engine::Runtime::ShuttingDown().Connect([] {
        TheStatics().module.reset();
        TheStatics().serverTimeChecker.reset();
    }), true);
    (void)hooked;
    return *statics;
}

} // namespace

AppStore StoreUtilities::StoreType()
{
    // Returns before PurchasingModule(), so outside play mode the editor creates no module here.
    if (Engine::Application::IsEditor() && !Engine::Application::IsPlaying()) return AppStore::Fake;
    return PurchasingModule()->StoreKind();
}

AppStore StoreUtilities::AndroidAppStoreType()
{
    if (TheStatics().androidStoreForTests) return *TheStatics().androidStoreForTests;
    const int target = static_cast<int>(Modules::Platform::PlatformInfo::AndroidTarget());
    return target >= 1 && target <= 3 ? static_cast<AppStore>(target) : AppStore::NotSpecified;
}

const std::shared_ptr<Engine::Sdk::PurchasingModule>& StoreUtilities::PurchasingModule()
{
    auto& module = TheStatics().module;
    // The target is read only at this moment; a different target has no effect until the module is
    // reset.
    if (!module) module = Engine::Sdk::PurchasingModule::Standard(AndroidAppStoreType());
    return module;
}

std::shared_ptr<ZunKit::IServerTimeChecker> StoreUtilities::ServerTimeChecker() { return TheStatics().serverTimeChecker; }

void StoreUtilities::SetServerTimeChecker(std::shared_ptr<ZunKit::IServerTimeChecker> checker)
{
    if (!checker) CustomDebug::LogWarning(NullServerTimeCheckerWarning);
    TheStatics().serverTimeChecker = std::move(checker);
}

bool StoreUtilities::IsSandboxEnvironment() { return Engine::Application::IsDebugBuild(); }

float StoreUtilities::GetTierPrice(int tier)
{
    if (tier < 1) return 0.0f;
    // Tier 5 gives 4.99 and tier 50 gives 49.99; the table then continues with 54.99 for tier 51.
    if (tier < FirstTableTier) return static_cast<float>(tier) - 0.01f;
    const int index = tier - FirstTableTier;
    // Tier 60 has index 9 and costs 99.99. The last entry, tier 87, equals OutOfTablePrice, so
    // only the logged error tells an unknown tier from it.
    if (index < static_cast<int>(TablePrices.size())) return TablePrices[static_cast<std::size_t>(index)];
    CustomDebug::LogError(TierPriceError);
    return OutOfTablePrice;
}

void StoreUtilities::CheckStoreItemSettings(const StoreItemSettings& settings)
{
    for (const StoreIdInfo& info : settings.storeSpecificIds)
        if (!StoreManager::IsSupportedStore(info.storeType))
            CustomDebug::LogErrorFormat("Store type {0} in {1} is not supported!", Engine::Sdk::ToString(info.storeType),
                                        settings.id);
}

void StoreUtilities::ResetForTests(std::optional<AppStore> androidStore)
{
    TheStatics().module.reset();
    TheStatics().serverTimeChecker.reset();
    // Assigned even when empty, so a call without an argument also clears an earlier override.
    TheStatics().androidStoreForTests = androidStore;
}

} // namespace Modules::InAppPurchase
