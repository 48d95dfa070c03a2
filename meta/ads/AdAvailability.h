// Whether an ad may show is decided by named rules (AdAvailabilityParameter): a rule
// belongs to one ad module, has a name and a priority, and answers yes or no for a
// placement name. The library holds them by module and name; placements take their rules
// from it. This header also holds the predefined rules, what they read of the ad manager
// (IAdAvailabilityContext), and the daily counter of cross-promotion interstitials.
#pragma once

#include "engine/core/DateTime.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/ModuleContracts.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace Modules::Advertising {

using General::AdAvailabilityParameter;
using General::AdModule;

class IAdvertisingNecessaryInfo;

// The rule names.
struct AdAvailabilityParameterType {
    static constexpr const char* DefaultParameter = "Default";
    static constexpr const char* NoActiveSubscription = "NoActiveSubscription";
    static constexpr const char* NoShowingSubscription = "NoShowingSubscription";
    static constexpr const char* NoActiveNoAds = "NoActiveNoAds";
    static constexpr const char* PersonalDataNotDeleted = "PersonalDataNotDeleted";
    static constexpr const char* DelayBetweenInterstitials = "DelayBetweenInterstitials";
    static constexpr const char* MinLevelForIntestitialShowing = "MinLevelForIntestitialShowing";
    static constexpr const char* GalleryOpenInterstitialAvailable = "GalleryOpenInterstitialAvailable";
    static constexpr const char* GalleryCloseInterstitialAvailable = "GalleryCloseInterstitialAvailable";
    static constexpr const char* SettingsOpenInterstitialAvailable = "SettingsOpenInterstitialAvailable";
    static constexpr const char* SettingsCloseInterstitialAvailable = "SettingsCloseInterstitialAvailable";
    static constexpr const char* AfterBackgroundInterstitialAvailable = "AfterBackgroundInterstitialAvailable";
    static constexpr const char* BeforeResultInterstitialAvailable = "BeforeResultInterstitialAvailable";
    static constexpr const char* AfterResultInterstitialAvailable = "AfterResultInterstitialAvailable";
    static constexpr const char* InGameRestartInterstitialAvailable = "InGameRestartInterstitialAvailable";
    static constexpr const char* NineChestInterstitialAvailable = "NineChestInterstitialAvailable";
    static constexpr const char* InactivityInterstitialAvailable = "InactivityInterstitialAvailable";
    static constexpr const char* InterstitialBetweenLevelSegmentsAvailable = "InterstitialBetweenLevelSegmentsAvailable";
    static constexpr const char* DelayBetweenInactivityInterstitials = "DelayBetweenInactivityInterstitials";
    static constexpr const char* CrossPromoAbTestDataExist = "CrossPromoAbTestDataExist";
    static constexpr const char* UpdateCrossPromoDailyData = "UpdateCrossPromoDailyData";
    static constexpr const char* CrossPromoPresentationOffset = "CrossPromoPresentationOffset";
    static constexpr const char* CrossPromoDailyLimit = "CrossPromoDailyLimit";
    static constexpr const char* DefaultCrossPromoAvailability = "DefaultCrossPromoAvailability";
    static constexpr const char* MinLevelForBannerShowing = "MinLevelForBannerShowing";
};

// The error texts of availability reports.
struct AdAvailabilityErrorType {
    static constexpr const char* NoAdAvailable = "NoAdAvailable";
    static constexpr const char* AdIsShowing = "AdIsShowing";
    static constexpr const char* NoAdServiceAvailable = "NoAdServiceAvailable";
    static constexpr const char* NoInternet = "NoInternet";
};

// The rules by module and name.
class AdAvailabilityParametersLib {
public:
    // A rule of a module and name already there is replaced, with the warning
    // "Update {module} placement {name} availability".
    void Add(AdAvailabilityParameter parameter);
    void Add(const std::vector<AdAvailabilityParameter>& parameters);
    // KeyNotFoundException for a module or a name without entry.
    const AdAvailabilityParameter& GetAdAvailabilityParameter(AdModule module, const std::string& name) const;

private:
    std::map<AdModule, std::map<std::string, AdAvailabilityParameter, std::less<>>> parameters_;
};

// What the predefined rules read of the ad manager. The manager answers; tests fake it.
class IAdAvailabilityContext {
public:
    virtual ~IAdAvailabilityContext() = default;
    // The interstitial, rewarded-video or cross-promotion controller is showing.
    virtual bool IsFullScreenAdShowing() const = 0;
    // The module's lock list holds any reason (Banner, Interstitial, RewardedVideo).
    virtual bool HasLockReasons(AdModule module) const = 0;
    // The module's controller finds an available service (the banner's scan reports the
    // placement).
    virtual bool IsAdServiceAvailable(AdModule module, const std::string& placement) = 0;
    // The cross-promotion controller finds an available implementor; its scan runs the
    // daily update first.
    virtual bool IsCrossPromoServiceAvailable(const std::string& placement) = 0;
    virtual bool IsSubscriptionShowing() const = 0;
    // When the last interstitial or rewarded video closed (local time); the smallest date
    // before any.
    virtual Engine::DateTime LastInterstitialShowDateTime() const = 0;
    // The inactivity timer's count in seconds; 0 without a timer.
    virtual float InactivityTime() const = 0;
    // Interstitials (regular and cross-promotion) that began successfully since start.
    virtual int InterstitialTimesShown() const = 0;
    // None before the manager's start.
    virtual IAdvertisingNecessaryInfo* AdvertisingNecessaryInfo() const = 0;
    virtual General::IInGameAdvertisingAbTestData* InGameAdvertisingAbTestData() const = 0;
    virtual General::ICrossPromoAdvertisingAbTestData* CrossPromoAdvertisingAbTestData() const = 0;
};

// The predefined rules over a context that outlives them. Rules that read absent data
// throw InvalidOperationException with the texts below; the check that ran them fails.
class PreDefinedAdAvailabilityParameters {
public:
    static constexpr const char* NoNecessaryInfoMessage =
        "Empty value for advertisingNecessaryInfo. You should call Initialize before use them.";
    static constexpr const char* NoInGameDataMessage = "Empty value for inGameAdvertisingAbTestData.";
    static constexpr const char* NoCrossPromoDataMessage = "Empty value for advertisingAbTestData.";

    // The base manager's: a module's "Default" rule and the cross-promotion default, run
    // after every other rule of a placement.
    static constexpr int DefaultPriority = std::numeric_limits<std::int32_t>::max();
    static constexpr int CrossPromoDataPriority = -2147483647;
    static constexpr int CrossPromoUpdatePriority = std::numeric_limits<std::int32_t>::min();

    static std::vector<AdAvailabilityParameter> Base(IAdAvailabilityContext& context);
    // The ad manager's, in the order they are added.
    static std::vector<AdAvailabilityParameter> Advertising(IAdAvailabilityContext& context);

    // The test of a module's "Default" rule: no full-screen ad, no lock of the module,
    // and a service of the module has an ad.
    static bool IsDefaultAvailable(IAdAvailabilityContext& context, AdModule module, const std::string& placement);
};

// The daily window of cross-promotion interstitials, kept in two integer preferences
// (written without an immediate save). The first-show time is Unix seconds taken as a
// 32-bit integer, as the stored form has it.
class CrossPromoDailyCounter {
public:
    static constexpr const char* TimesShownKey = "interstitialTimesShown";
    static constexpr const char* FirstShownKey = "interstitialFirstShown";
    static constexpr std::int64_t WindowSeconds = 86400;

    // Writes 0 to the count when more than a day has passed since the first show of the
    // window. Until a first show is stored (-1) that is every time.
    static void Update();
    static int TimesShown();
    // One more cross-promotion interstitial asked of an implementor.
    static void AddShow();
    // An implementor reported a show: while the count is exactly 1 this is the window's
    // first show, and now becomes its time.
    static void OnShowReported();
    // Now, as the stored form takes it.
    static std::int32_t NowUnixSeconds();
};

} // namespace Modules::Advertising
