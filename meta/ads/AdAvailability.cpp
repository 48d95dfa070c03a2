/*
 * Stores availability rules by module and name, builds the predefined ones, and keeps the daily
 * count of cross-promotion interstitials in preferences. Base and Advertising return rule lists
 * meant for the library's Add; placements then fetch rules from it by name. Predefined rules hold
 * a pointer to the context and read it when they are checked, so they can be built before the ad
 * manager has its data, but the context must outlive them. The daily update rule and the daily
 * limit rule meet only through the stored count, so the update has to run first.
 */
#include "meta/ads/AdAvailability.h"

#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "meta/ads/AdsNecessaryInfo.h"
#include "meta/ads/AdvertisingService.h"

namespace Modules::Advertising {

using Corvel::CustomDebug;
using Type = AdAvailabilityParameterType;

// ---------------------------------------------------------------- library

void AdAvailabilityParametersLib::Add(AdAvailabilityParameter parameter)
{
    auto& byName = parameters_[parameter.ParameterModule()];
    auto found = byName.find(parameter.ParameterName());
    if (found == byName.end()) {
        std::string name = parameter.ParameterName();
        byName.emplace(std::move(name), std::move(parameter));
        return;
    }
    CustomDebug::LogWarning("Update " + ToString(parameter.ParameterModule()) + " " + "placement " +
                            parameter.ParameterName() + " availability");
    // Assignment reuses the map node, so references handed out by GetAdAvailabilityParameter now
    // see the new rule. Placements that already copied the old one keep it, so replace rules
    // before building placements.
    found->second = std::move(parameter);
}

void AdAvailabilityParametersLib::Add(const std::vector<AdAvailabilityParameter>& parameters)
{
    for (const auto& p : parameters) Add(p);
}

const AdAvailabilityParameter& AdAvailabilityParametersLib::GetAdAvailabilityParameter(AdModule module,
                                                                                      const std::string& name) const
{
    const auto byModule = parameters_.find(module);
    if (byModule == parameters_.end())
        throw Engine::KeyNotFoundException("The given key '" + ToString(module) + "' was not present in the dictionary.");
    const auto found = byModule->second.find(name);
    if (found == byModule->second.end())
        throw Engine::KeyNotFoundException("The given key '" + name + "' was not present in the dictionary.");
    return found->second;
}

// ---------------------------------------------------------------- predefined rules

namespace {

// Reads the context at check time, so a rule run before the manager's start throws here instead of
// dereferencing null.
IAdvertisingNecessaryInfo& Info(const IAdAvailabilityContext& context)
{
    auto* info = context.AdvertisingNecessaryInfo();
    if (!info) throw Engine::InvalidOperationException(PreDefinedAdAvailabilityParameters::NoNecessaryInfoMessage);
    return *info;
}

const General::IInGameAdvertisingAbTestData& InGame(const IAdAvailabilityContext& context)
{
    auto* data = context.InGameAdvertisingAbTestData();
    if (!data) throw Engine::InvalidOperationException(PreDefinedAdAvailabilityParameters::NoInGameDataMessage);
    return *data;
}

const General::ICrossPromoAdvertisingAbTestData& CrossPromo(const IAdAvailabilityContext& context)
{
    auto* data = context.CrossPromoAdvertisingAbTestData();
    if (!data) throw Engine::InvalidOperationException(PreDefinedAdAvailabilityParameters::NoCrossPromoDataMessage);
    return *data;
}

// A rule that passes while the given switch of the in-game data is on.
AdAvailabilityParameter Switch(IAdAvailabilityContext* c, const char* name,
                               bool (General::IInGameAdvertisingAbTestData::*isOn)() const)
{
    // The member pointer picks the switch and the data is fetched again on each check, so a change
    // of the data object takes effect at once.
    return AdAvailabilityParameter(AdModule::Interstitial, name,
                                   [c, isOn](const std::string&) { return (InGame(*c).*isOn)(); });
}

} // namespace

bool PreDefinedAdAvailabilityParameters::IsDefaultAvailable(IAdAvailabilityContext& context, AdModule module,
                                                            const std::string& placement)
{
    // The service scan comes last and is skipped while a full-screen ad shows or the module is
    // locked; for banners that scan also reports the placement.
    return !context.IsFullScreenAdShowing() && !context.HasLockReasons(module) &&
           context.IsAdServiceAvailable(module, placement);
}

std::vector<AdAvailabilityParameter> PreDefinedAdAvailabilityParameters::Base(IAdAvailabilityContext& context)
{
    IAdAvailabilityContext* c = &context;
    auto byDefault = [c](AdModule module) {
        return AdAvailabilityParameter(
            module, Type::DefaultParameter,
            [c, module](const std::string& placement) { return IsDefaultAvailable(*c, module, placement); },
            DefaultPriority);
    };
    return {
        byDefault(AdModule::Interstitial),
        byDefault(AdModule::Banner),
        byDefault(AdModule::RewardedVideo),
        AdAvailabilityParameter(
            AdModule::Interstitial, Type::DefaultCrossPromoAvailability,
            [c](const std::string& placement) {
                // Filed under Interstitial and obeying the interstitial locks, but asking the
                // cross-promotion controller. It needs its own name, since "Default" is already
                // taken in that module.
                return !c->IsFullScreenAdShowing() && !c->HasLockReasons(AdModule::Interstitial) &&
                       c->IsCrossPromoServiceAvailable(placement);
            },
            DefaultPriority),
    };
}

std::vector<AdAvailabilityParameter> PreDefinedAdAvailabilityParameters::Advertising(IAdAvailabilityContext& context)
{
    // Rules are filed per module, so a condition shared by several modules is built once for each.
    // A placement can name just the keys registered for its own module: rewarded video gets only
    // PersonalDataNotDeleted from this list.
    IAdAvailabilityContext* c = &context;
    auto noActiveSubscription = [c](AdModule m) {
        return AdAvailabilityParameter(m, Type::NoActiveSubscription,
                                       [c](const std::string&) { return !Info(*c).IsSubscriptionActive(); });
    };
    // Asks the context itself, so unlike the three rules around it, it works without the necessary
    // info.
    auto noShowingSubscription = [c](AdModule m) {
        return AdAvailabilityParameter(m, Type::NoShowingSubscription,
                                       [c](const std::string&) { return !c->IsSubscriptionShowing(); });
    };
    auto noActiveNoAds = [c](AdModule m) {
        return AdAvailabilityParameter(m, Type::NoActiveNoAds, [c](const std::string&) { return !Info(*c).IsNoAdsActive(); });
    };
    auto personalDataNotDeleted = [c](AdModule m) {
        return AdAvailabilityParameter(m, Type::PersonalDataNotDeleted,
                                       [c](const std::string&) { return !Info(*c).IsPersonalDataDeleted(); });
    };
    using Data = General::IInGameAdvertisingAbTestData;
    return {
        personalDataNotDeleted(AdModule::RewardedVideo),
        noActiveSubscription(AdModule::Banner),
        noShowingSubscription(AdModule::Banner),
        noActiveNoAds(AdModule::Banner),
        personalDataNotDeleted(AdModule::Banner),
        AdAvailabilityParameter(AdModule::Banner, Type::MinLevelForBannerShowing,
                                [c](const std::string&) {
                                    // Strictly above the minimum: with a minimum of 5, level 5
                                    // gets no banner and level 6 does.
                                    return Info(*c).CurrentPlayerLevel() > InGame(*c).minLevelForBannerShowing();
                                }),
        AdAvailabilityParameter(
            AdModule::Interstitial, Type::CrossPromoAbTestDataExist,
            [c](const std::string&) { return c->CrossPromoAdvertisingAbTestData() != nullptr; }, CrossPromoDataPriority),
        AdAvailabilityParameter(
            AdModule::Interstitial, Type::UpdateCrossPromoDailyData,
            [](const std::string&) {
                // Run for its side effect; it always passes. Its priority is the smallest int, so
                // the count is refreshed before CrossPromoDailyLimit reads it. The data check
                // follows at one above the smallest, ahead of the rules whose CrossPromo call
                // throws without data.
                CrossPromoDailyCounter::Update();
                return true;
            },
            CrossPromoUpdatePriority),
        AdAvailabilityParameter(AdModule::Interstitial, Type::CrossPromoPresentationOffset,
                                [c](const std::string&) {
                                    const auto& data = CrossPromo(*c);
                                    // n is the distance from the configured first show to the
                                    // coming one. With 4 shown, a first show number of 3 and an
                                    // offset of 2, n is 4 + 1 - 3 = 2 and 2 % 2 is 0, so it
                                    // passes; with 3 shown n is 1 and it fails. Before the first
                                    // show n is negative. 64 bits keep the sum from overflowing.
                                    const std::int64_t n = static_cast<std::int64_t>(c->InterstitialTimesShown()) + 1 -
                                                           data.xPromoFirstInterstitialShowNumber();
                                    const std::int64_t offset = data.xPromoIntersititalPresentationOffset();
                                    // An offset of 0 would divide by zero: it lets only the first show pass.
                                    return n >= 0 && (offset == 0 ? n == 0 : n % offset == 0);
                                }),
        AdAvailabilityParameter(AdModule::Interstitial, Type::CrossPromoDailyLimit,
                                [c](const std::string&) {
                                    return CrossPromoDailyCounter::TimesShown() < CrossPromo(*c).xPromoInterstitialMaxPerDay();
                                }),
        noActiveSubscription(AdModule::Interstitial),
        noShowingSubscription(AdModule::Interstitial),
        noActiveNoAds(AdModule::Interstitial),
        personalDataNotDeleted(AdModule::Interstitial),
        AdAvailabilityParameter(AdModule::Interstitial, Type::DelayBetweenInterstitials,
                                [c](const std::string&) {
                                    // Both times are local. Before the first close the last date
                                    // is the smallest one, so the difference is huge and the delay
                                    // counts as over. A closed rewarded video restarts the delay
                                    // too.
                                    const double seconds = (Engine::DateTime::Now() - c->LastInterstitialShowDateTime()).TotalSeconds();
                                    return seconds >= InGame(*c).delayBetweenInterstitials();
                                }),
        AdAvailabilityParameter(AdModule::Interstitial, Type::MinLevelForIntestitialShowing,
                                [c](const std::string&) {
                                    return Info(*c).CurrentPlayerLevel() > InGame(*c).minLevelForInterstitialShowing();
                                }),
        Switch(c, Type::GalleryOpenInterstitialAvailable, &Data::isNeedShowGalleryOpenInterstitials),
        Switch(c, Type::GalleryCloseInterstitialAvailable, &Data::isNeedShowGalleryCloseInterstitials),
        Switch(c, Type::SettingsOpenInterstitialAvailable, &Data::isNeedShowSettingsOpenInterstitials),
        Switch(c, Type::SettingsCloseInterstitialAvailable, &Data::isNeedShowSettingsCloseInterstitials),
        Switch(c, Type::AfterBackgroundInterstitialAvailable, &Data::isNeedShowInterstitialAfterBackground),
        Switch(c, Type::BeforeResultInterstitialAvailable, &Data::isNeedShowInterstitialBeforeResult),
        Switch(c, Type::AfterResultInterstitialAvailable, &Data::isNeedShowInterstitialAfterResult),
        Switch(c, Type::InGameRestartInterstitialAvailable, &Data::isNeedShowInGameRestartInterstitial),
        Switch(c, Type::NineChestInterstitialAvailable, &Data::isNeedShow9ChestInterstitial),
        Switch(c, Type::InactivityInterstitialAvailable, &Data::isNeedShowInactivityInterstitial),
        Switch(c, Type::InterstitialBetweenLevelSegmentsAvailable, &Data::isNeedShowInterstitialAfterSegment),
        AdAvailabilityParameter(AdModule::Interstitial, Type::DelayBetweenInactivityInterstitials,
                                [c](const std::string&) {
                                    // Without a timer the time is 0, so a positive delay keeps
                                    // this rule failing.
                                    return c->InactivityTime() >= InGame(*c).delayBetweenInactivityInterstitials();
                                }),
    };
}

// ---------------------------------------------------------------- daily cross-promotion counter

std::int32_t CrossPromoDailyCounter::NowUnixSeconds()
{
    return static_cast<std::int32_t>(Engine::DateTime::UtcNow().ToUnixTimeSeconds());
}

void CrossPromoDailyCounter::Update()
{
    // With nothing stored, subtracting -1 gives now + 1, far beyond the window, so the count is
    // reset. With a first show at 1000000, the count survives at 1086400 (difference 86400) and is
    // reset at 1086401. The first-show time is left as it is, so an expired window keeps resetting
    // the count until OnShowReported stores a new time.
    const std::int64_t sinceFirst =
        static_cast<std::int64_t>(NowUnixSeconds()) - Engine::PlayerPrefs::GetInt(FirstShownKey, -1);
    if (sinceFirst > WindowSeconds) Engine::PlayerPrefs::SetInt(TimesShownKey, 0);
}

int CrossPromoDailyCounter::TimesShown() { return Engine::PlayerPrefs::GetInt(TimesShownKey, 0); }

void CrossPromoDailyCounter::AddShow() { Engine::PlayerPrefs::SetInt(TimesShownKey, TimesShown() + 1); }

void CrossPromoDailyCounter::OnShowReported()
{
    // Needs AddShow first, with no Update in between: in an expired window that would put the
    // count back to 0 and no time would be stored. Later shows find a higher count and leave the
    // window's start alone.
    if (TimesShown() == 1) Engine::PlayerPrefs::SetInt(FirstShownKey, NowUnixSeconds());
}

} // namespace Modules::Advertising
