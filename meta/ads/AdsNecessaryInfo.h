// The outside facts the ad availability rules read (subscription, ads removal, personal
// data, player level) and the events on which the ad manager re-checks the banner.
//
// The sources are looked up lazily, at each read of the fact they give, until found:
// the store (IsSubscriptionActive, IsNoAdsActive), the privacy service
// (IsPersonalDataDeleted), the statistics manager (CurrentPlayerLevel). Each event can
// therefore fire only after its fact has been read once. Main thread.
#pragma once

#include "engine/core/Signal.h"
#include "engine/types/Object.h"
#include "framework/events/EventAggregator.h"

#include <memory>
#include <string>

namespace Modules::General {
class IPrivacyManager;
class IStatisticsManager;
class IStoreManager;
} // namespace Modules::General

namespace Modules::Advertising {

class IAdvertisingNecessaryInfo {
public:
    virtual ~IAdvertisingNecessaryInfo() = default;
    virtual bool IsSubscriptionActive() = 0;
    virtual bool IsNoAdsActive() = 0;
    // A purchase or a restore completed.
    virtual Engine::Signal<>& OnPurchasesListUpdate() = 0;
    virtual bool IsPersonalDataDeleted() = 0;
    virtual Engine::Signal<>& OnPersonalDataDeletingDetect() = 0;
    // The statistics manager's current level; -1 without one.
    virtual int CurrentPlayerLevel() = 0;
    // The new level, read anew.
    virtual Engine::Signal<int>& OnPlayerLevelUpdate() = 0;
};

class AdsNecessaryInfoServiceImplementation final : public Engine::Object, public IAdvertisingNecessaryInfo {
public:
    // `noAdsIdentifier`: the store id of the ads-removal product; empty when the game sells none.
    explicit AdsNecessaryInfoServiceImplementation(std::string noAdsIdentifier = {});
    ~AdsNecessaryInfoServiceImplementation() override;

    bool IsSubscriptionActive() override;
    bool IsNoAdsActive() override;
    Engine::Signal<>& OnPurchasesListUpdate() override { return onPurchasesListUpdate_; }
    bool IsPersonalDataDeleted() override;
    Engine::Signal<>& OnPersonalDataDeletingDetect() override { return onPersonalDataDeletingDetect_; }
    int CurrentPlayerLevel() override;
    Engine::Signal<int>& OnPlayerLevelUpdate() override { return onPlayerLevelUpdate_; }

    const std::string& NoAdsIdentifier() const { return noAdsIdentifier_; }

private:
    General::IStoreManager* StoreManager();
    General::IPrivacyManager* PrivacyManager();
    General::IStatisticsManager* StatisticsManager();

    Engine::Signal<> onPurchasesListUpdate_;
    Engine::Signal<> onPersonalDataDeletingDetect_;
    Engine::Signal<int> onPlayerLevelUpdate_;
    std::shared_ptr<General::IPrivacyManager> privacyManager_;
    std::shared_ptr<General::IStatisticsManager> statisticsManager_;
    std::shared_ptr<General::IStoreManager> storeManager_;
    std::string noAdsIdentifier_;

    Engine::SignalToken purchaseToken_ = 0;
    Engine::SignalToken restoreToken_ = 0;
    Engine::SignalToken levelToken_ = 0;
    Corvel::Ioc::SubscriptionToken privacyToken_;
};

} // namespace Modules::Advertising
