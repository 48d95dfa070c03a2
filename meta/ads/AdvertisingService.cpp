/*
 * Gives ad results and ad kinds their text names, and raises the events of a module implementor.
 * An ad service calls an Invoke method with the details of what happened; the method puts the
 * owning service and the implementor's kind in front and hands everything to the matching event's
 * subscribers. The kind comes from a virtual call, so the concrete module class decides it. The
 * interfaces are registered with the type registry at the end.
 */
#include "meta/ads/AdvertisingService.h"

#include "engine/types/TypeRegistry.h"

namespace Modules::Advertising {

// Analytics carry these texts, so changing one changes the reported data.
std::string ToString(AdActionResultType result)
{
    switch (result) {
    case AdActionResultType::Error: return "Error";
    case AdActionResultType::Success: return "Success";
    case AdActionResultType::Skip: return "Skip";
    case AdActionResultType::NoInternet: return "NoInternet";
    case AdActionResultType::NotAvailable: return "NotAvailable";
    }
    // Reached just for a number outside the enum: a value cast from 7 gives "7".
    return std::to_string(static_cast<int>(result));
}

std::string ToString(AdModule module)
{
    switch (module) {
    case AdModule::None: return "None";
    case AdModule::RewardedVideo: return "RewardedVideo";
    case AdModule::Interstitial: return "Interstitial";
    case AdModule::Banner: return "Banner";
    }
    // As the switch has no default label, a kind added to the enum without a case here would come
    // out as its number.
    return std::to_string(static_cast<int>(module));
}

// GetAdModule is pure virtual in this class, so no Invoke method may run from its constructor or
// destructor. Subscribers get the texts by const reference; one that keeps a text for later needs
// its own copy.
void EventAdsImplementor::Invoke_OnImpressionDataReceive(const std::string& impressionJsonData,
                                                         const std::string& adIdentifier, float revenue)
{
    onImpressionDataReceive_.Raise(advertisingService, GetAdModule(), impressionJsonData, adIdentifier, revenue);
}

void EventAdsImplementor::Invoke_OnAdRequested(const std::string& adIdentifier)
{
    onAdRequested_.Raise(advertisingService, GetAdModule(), adIdentifier);
}

void EventAdsImplementor::Invoke_OnAdRespond(int delay, AdActionResultType responseResultType,
                                             const std::string& errorDescription, const std::string& adIdentifier)
{
    // Delay and result change places between this event and the show event below. The result is a
    // scoped enum that doesn't convert to int, so mixing up the two fails to compile.
    onAdRespond_.Raise(advertisingService, GetAdModule(), delay, responseResultType, errorDescription, adIdentifier);
}

void EventAdsImplementor::Invoke_OnAdShow(AdActionResultType responseResultType, int delay,
                                          const std::string& errorDescription, const std::string& adIdentifier)
{
    onAdShow_.Raise(advertisingService, GetAdModule(), responseResultType, delay, errorDescription, adIdentifier);
}

void EventAdsImplementor::Invoke_OnAdHide(AdActionResultType responseResultType, const std::string& errorDescription,
                                          const std::string& adIdentifier)
{
    // The error text and the ad identifier have the same type, so swapping them would compile and
    // mislabel both for the subscribers.
    onAdHide_.Raise(advertisingService, GetAdModule(), responseResultType, errorDescription, adIdentifier);
}

void EventAdsImplementor::Invoke_OnAdClick(const std::string& adIdentifier)
{
    onAdClick_.Raise(advertisingService, GetAdModule(), adIdentifier);
}

void EventAdsImplementor::Invoke_OnAdExpire(int delay, const std::string& adIdentifier)
{
    onAdExpire_.Raise(advertisingService, GetAdModule(), delay, adIdentifier);
}

} // namespace Modules::Advertising

// The Implements entries mirror the C++ base classes in the header, so a changed base needs a
// matching change here.
BRIM_INTERFACE(Modules::Advertising::IAdvertisingService, "Modules.Advertising",
               .Implements<Modules::General::IInitializable>())
BRIM_INTERFACE(Modules::Advertising::IEventAds, "Modules.Advertising")
BRIM_INTERFACE(Modules::Advertising::IBanner, "Modules.Advertising", .Implements<Modules::Advertising::IEventAds>())
BRIM_INTERFACE(Modules::Advertising::IInterstitial, "Modules.Advertising", .Implements<Modules::Advertising::IEventAds>())
BRIM_INTERFACE(Modules::Advertising::IRewardedVideo, "Modules.Advertising", .Implements<Modules::Advertising::IEventAds>())
BRIM_INTERFACE(Modules::Advertising::ICrossPromo, "Modules.Advertising", .Implements<Modules::Advertising::IEventAds>())
BRIM_INTERFACE(Modules::Advertising::IAdsInitializer, "Modules.Advertising")
