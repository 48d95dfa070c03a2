// Turns the ad controllers' service events into the shared analytics calls, with the ad
// analytics' module names ("banner", "interstitial", "video") and results by name. Banner
// events are sent only for show, click and impression data.
#pragma once

#include "meta/ads/AdvertisingService.h"

#include <map>
#include <string>

namespace Modules::Advertising {

class AdAnalyticsTracker {
public:
    // The module's analytics name; KeyNotFoundException outside None and the three kinds.
    const std::string& ModuleName(AdModule module) const;

    void SendAdRequested(const IAdvertisingService& service, AdModule module, const std::string& adIdentifier);
    void SendAdRespond(const IAdvertisingService& service, AdModule module, int delay, AdActionResultType result,
                       const std::string& errorDescription, const std::string& adIdentifier);
    // The module picks the filter only; the event does not carry it.
    void SendImpressionDataReceive(const IAdvertisingService& service, AdModule module,
                                   const std::string& impressionJsonData, const std::string& adIdentifier, float revenue);
    void SendAdShow(const IAdvertisingService& service, AdModule module, AdActionResultType result, int delay,
                    const std::string& errorDescription, const std::string& adIdentifier, const std::string& placement);
    void SendAdClick(const IAdvertisingService& service, AdModule module, const std::string& adIdentifier,
                     const std::string& placement);
    void SendAdExpire(const IAdvertisingService& service, AdModule module, int delay, const std::string& adIdentifier);
    void SendAdAvailabilityCheck(const IAdvertisingService& service, AdModule module, bool adAvailabilityStatus,
                                 const std::string& placementName, const std::string& errorDescription);

private:
    const std::map<AdModule, std::string> moduleToType_{{AdModule::None, "None"},
                                                        {AdModule::Banner, "banner"},
                                                        {AdModule::Interstitial, "interstitial"},
                                                        {AdModule::RewardedVideo, "video"}};
};

} // namespace Modules::Advertising
