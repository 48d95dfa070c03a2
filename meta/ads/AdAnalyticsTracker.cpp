/*
 * Forwards ad events to the shared analytics calls, replacing the module with its analytics name
 * and the result with its text. ModuleName is the common gate: the sending methods look the module
 * up before anything goes out, so a module outside the table throws and sends nothing. Request,
 * respond, expire and availability events then drop banners silently, while show, click and
 * impression data go out for banners too. The tracker keeps no state between calls.
 */
#include "meta/ads/AdAnalyticsTracker.h"

#include "engine/types/Exceptions.h"
#include "modules/analytics/CommonEvents.h"

namespace Modules::Advertising {

using Analytics::CommonEvents;

// The table is const and filled at construction, so the returned reference stays valid as long as
// the tracker.
const std::string& AdAnalyticsTracker::ModuleName(AdModule module) const
{
    const auto found = moduleToType_.find(module);
    if (found == moduleToType_.end())
        throw Engine::KeyNotFoundException("The given key '" + ToString(module) + "' was not present in the dictionary.");
    return found->second;
}

void AdAnalyticsTracker::SendAdRequested(const IAdvertisingService& service, AdModule module,
                                         const std::string& adIdentifier)
{
    const std::string& name = ModuleName(module);
    // Banner has a table entry, so it passes the lookup and is dropped here without an exception;
    // nothing tells the caller.
    if (module == AdModule::Banner) return;
    CommonEvents::SendAdRequest(service.ServiceName(), name, adIdentifier);
}

void AdAnalyticsTracker::SendAdRespond(const IAdvertisingService& service, AdModule module, int delay,
                                       AdActionResultType result, const std::string& errorDescription,
                                       const std::string& adIdentifier)
{
    const std::string& name = ModuleName(module);
    if (module == AdModule::Banner) return;
    CommonEvents::SendAdRespond(service.ServiceName(), name, delay, ToString(result), errorDescription, adIdentifier);
}

void AdAnalyticsTracker::SendImpressionDataReceive(const IAdvertisingService& service, AdModule module,
                                                   const std::string& impressionJsonData,
                                                   const std::string& adIdentifier, float revenue)
{
    (void)ModuleName(module);
    // The lookup above is made for its exception alone: the name is discarded because this event
    // has no module field, and banners are not filtered.
    CommonEvents::SendImpressionData(service.ServiceName(), impressionJsonData, adIdentifier, revenue);
}

void AdAnalyticsTracker::SendAdShow(const IAdvertisingService& service, AdModule module, AdActionResultType result,
                                    int delay, const std::string& errorDescription, const std::string& adIdentifier,
                                    const std::string& placement)
{
    // No banner filter here. The result goes before the delay, the reverse of SendAdRespond, so
    // the arguments must not be copied between the two calls.
    CommonEvents::SendAdShow(service.ServiceName(), ModuleName(module), ToString(result), delay, errorDescription,
                             adIdentifier, placement);
}

void AdAnalyticsTracker::SendAdClick(const IAdvertisingService& service, AdModule module,
                                     const std::string& adIdentifier, const std::string& placement)
{
    CommonEvents::SendAdClick(service.ServiceName(), ModuleName(module), adIdentifier, placement);
}

void AdAnalyticsTracker::SendAdExpire(const IAdvertisingService& service, AdModule module, int delay,
                                      const std::string& adIdentifier)
{
    const std::string& name = ModuleName(module);
    if (module == AdModule::Banner) return;
    CommonEvents::SendAdExpire(service.ServiceName(), name, delay, adIdentifier);
}

void AdAnalyticsTracker::SendAdAvailabilityCheck(const IAdvertisingService& service, AdModule module,
                                                 bool adAvailabilityStatus, const std::string& placementName,
                                                 const std::string& errorDescription)
{
    const std::string& name = ModuleName(module);
    if (module == AdModule::Banner) return;
    CommonEvents::SendAdAvailabilityCheck(service.ServiceName(), name, adAvailabilityStatus, placementName,
                                          errorDescription);
}

} // namespace Modules::Advertising
