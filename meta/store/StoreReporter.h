// What the store hands to its purchase reporter: the developer payload each purchase
// request carries, each finished purchase, and, once the platform has started, the
// subscriptions the user holds. The store waits for none of the reports.
//
// The store's reporter is StoreAnalyticsHelper (meta/store/StoreAnalyticsHelper.h);
// NullStoreReporter (an empty payload object, no reports) stands in where a reporter
// factory gives none.
#pragma once

#include "engine/threading/CancellationToken.h"
#include "engine/threading/Task.h"

#include <memory>
#include <string>

namespace Modules::InAppPurchase {

class PurchaseItemResult;

class IStoreReporter {
public:
    virtual ~IStoreReporter() = default;
    // JSON text.
    virtual std::string DeveloperPayload() = 0;
    virtual Engine::Task<void> SendPurchaseCompleteEventAsync(std::shared_ptr<PurchaseItemResult> result) = 0;
    virtual Engine::Task<void> SendSubscriptionOnStartEventAsync(Engine::CancellationToken cancellationToken) = 0;
};

class NullStoreReporter final : public IStoreReporter {
public:
    std::string DeveloperPayload() override { return "{}"; }
    Engine::Task<void> SendPurchaseCompleteEventAsync(std::shared_ptr<PurchaseItemResult>) override
    {
        return Engine::Task<void>::CompletedTask();
    }
    Engine::Task<void> SendSubscriptionOnStartEventAsync(Engine::CancellationToken) override
    {
        return Engine::Task<void>::CompletedTask();
    }
};

} // namespace Modules::InAppPurchase
