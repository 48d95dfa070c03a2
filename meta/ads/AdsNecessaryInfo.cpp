/*
 * Answers the ad rules' questions by asking the store, privacy and statistics managers, and passes
 * their change events on as this object's own signals. Each public query goes through a private
 * getter that finds its manager, keeps a shared pointer to it and subscribes in the same step. A
 * manager that can't be found yields a neutral answer: false, or -1 for the level. The destructor
 * undoes just the subscriptions that were made.
 */
#include "meta/ads/AdsNecessaryInfo.h"

#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"
#include "framework/startup/Services.h"

namespace Modules::Advertising {

using General::Services;

AdsNecessaryInfoServiceImplementation::AdsNecessaryInfoServiceImplementation(std::string noAdsIdentifier)
    : noAdsIdentifier_(std::move(noAdsIdentifier))
{
}

// The handlers capture this, so they must be disconnected before the signals they emit are
// destroyed. The fields are tested directly, because calling the getters here could look up a
// manager and subscribe anew.
AdsNecessaryInfoServiceImplementation::~AdsNecessaryInfoServiceImplementation()
{
    if (storeManager_) {
        storeManager_->PurchaseComplete().Disconnect(purchaseToken_);
        storeManager_->RestorePurchasesComplete().Disconnect(restoreToken_);
    }
    if (statisticsManager_) statisticsManager_->OnCurrentLevelChanged().Disconnect(levelToken_);
    // This subscription belongs to the static dispatcher and not to the privacy manager, so the
    // token itself tells whether there is one to end.
    if (privacyToken_) Corvel::Ioc::EventDispatcher::Unsubscribe(privacyToken_);
}

General::IStoreManager* AdsNecessaryInfoServiceImplementation::StoreManager()
{
    if (storeManager_) return storeManager_.get();
    // A failed lookup leaves the field null, so the next call tries again. Once it is set, the
    // early return above keeps the handlers from being connected twice, which would emit each
    // update twice.
    storeManager_ = Services::StoreManager();
    if (!storeManager_) return nullptr;
    // The purchase handler leaves finishing the purchase to the store's other listeners.
    purchaseToken_ = storeManager_->PurchaseComplete().Connect([this](const General::IStoreManager::PurchaseItemResultPtr&) {
        onPurchasesListUpdate_.Emit();
        return false;
    });
    restoreToken_ = storeManager_->RestorePurchasesComplete().Connect(
        [this](const General::IStoreManager::RestorePurchasesResultPtr&) { onPurchasesListUpdate_.Emit(); });
    return storeManager_.get();
}

General::IPrivacyManager* AdsNecessaryInfoServiceImplementation::PrivacyManager()
{
    if (privacyManager_) return privacyManager_.get();
    privacyManager_ = Services::PrivacyManager();
    if (!privacyManager_) return nullptr;
    privacyToken_ = Corvel::Ioc::EventDispatcher::Subscribe<General::PrivacyPersonalDataDeletingDetected>(
        std::function<void(const General::PrivacyPersonalDataDeletingDetected&)>(
            [this](const General::PrivacyPersonalDataDeletingDetected&) { onPersonalDataDeletingDetect_.Emit(); }));
    return privacyManager_.get();
}

General::IStatisticsManager* AdsNecessaryInfoServiceImplementation::StatisticsManager()
{
    if (statisticsManager_) return statisticsManager_.get();
    statisticsManager_ = Services::StatisticsManager();
    if (!statisticsManager_) return nullptr;
    // The number the signal brings is ignored and the level read again. The field is already set
    // by then, so the nested getter call returns at once without a second connection.
    levelToken_ = statisticsManager_->OnCurrentLevelChanged().Connect(
        [this](int) { onPlayerLevelUpdate_.Emit(CurrentPlayerLevel()); });
    return statisticsManager_.get();
}

bool AdsNecessaryInfoServiceImplementation::IsSubscriptionActive()
{
    auto* store = StoreManager();
    return store && store->HasAnyActiveSubscription();
}

bool AdsNecessaryInfoServiceImplementation::IsNoAdsActive()
{
    auto* store = StoreManager();
    return store && store->IsStoreItemPurchased(noAdsIdentifier_);
}

bool AdsNecessaryInfoServiceImplementation::IsPersonalDataDeleted()
{
    // A missing privacy manager reads as "not deleted", and the following call looks for it again.
    auto* privacy = PrivacyManager();
    return privacy && privacy->WasPersonalDataDeleted();
}

int AdsNecessaryInfoServiceImplementation::CurrentPlayerLevel()
{
    auto* statistics = StatisticsManager();
    return statistics ? statistics->CurrentLevelNumber() : -1;
}

} // namespace Modules::Advertising

BRIM_INTERFACE(Modules::Advertising::IAdvertisingNecessaryInfo, "Modules.Advertising")
BRIM_TYPE(Modules::Advertising::AdsNecessaryInfoServiceImplementation, "Modules.Advertising",
          .Implements<Modules::Advertising::IAdvertisingNecessaryInfo>())
