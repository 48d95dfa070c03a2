// A do-nothing ad manager for tests of callers: every request answers NotAvailable at
// once, nothing is available, locks and the subscription flag are only recorded. Tests
// override what they look at.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/Exceptions.h"
#include "framework/startup/ModuleContracts.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace TestSupport {

// Completes show and hide requests inside the call itself, so a caller's callback has run before
// the request returns. The signals are handed out by reference but nothing here emits them; a test
// that needs an event emits it through the same accessor. Locks, unlocks and the inactivity
// condition land in public members for the test to read back, and none of them changes what a
// later request answers.
class AdvertisingManagerStub : public Modules::General::IAdvertisingManager {
public:
    using AdModule = Modules::General::AdModule;
    using AdActionResultType = Modules::General::AdActionResultType;

    Engine::Signal<Modules::General::InitializationStatus>& OnInitialized() override { return onInitialized_; }
    AdResultSignal& OnAdRespond() override { return onAdRespond_; }
    AdResultSignal& OnAdShow() override { return onAdShow_; }
    AdResultSignal& OnAdHide() override { return onAdHide_; }
    AdClickSignal& OnAdClick() override { return onAdClick_; }

    void TryShowAdByModule(AdModule, const std::string&, AdCallback callback) override
    {
        if (callback) callback(AdActionResultType::NotAvailable);
    }
    void TryHideAdByModule(AdModule, AdCallback callback) override
    {
        // A hide ends in Error where a show ends in NotAvailable; an empty callback drops the
        // result in both.
        if (callback) callback(AdActionResultType::Error);
    }
    bool IsAdModuleByPlacementAvailable(AdModule, const std::string&) override { return false; }
    Modules::General::RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement) override
    {
        // Throws for every name, so a caller that reads settings needs an override.
        throw Engine::ArgumentException("Placement " + placement + " is not valid");
    }
    // The module is dropped and repeats are kept; locking and then unlocking "a" leaves one entry
    // in each list.
    void LockAd(AdModule, const std::string& reason) override { locks.push_back(reason); }
    void UnlockAd(AdModule, const std::string& reason) override { unlocks.push_back(reason); }
    bool IsSubscriptionShowing() const override { return subscriptionShowing; }
    void SetIsSubscriptionShowing(bool value) override { subscriptionShowing = value; }
    bool IsFullScreenAdShowing() const override { return false; }
    // Stored without being run; a second call replaces the first condition.
    void CreateInactivityTimer(std::function<bool()> checkCondition) override { inactivityCondition = std::move(checkCondition); }

    std::vector<std::string> locks;
    std::vector<std::string> unlocks;
    bool subscriptionShowing = false;
    std::function<bool()> inactivityCondition;

private:
    Engine::Signal<Modules::General::InitializationStatus> onInitialized_;
    AdResultSignal onAdRespond_;
    AdResultSignal onAdShow_;
    AdResultSignal onAdHide_;
    AdClickSignal onAdClick_;
};

} // namespace TestSupport
