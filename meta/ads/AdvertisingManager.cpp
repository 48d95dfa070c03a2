/*
 * Decides whether an ad request may go ahead, hands it to the controller of its kind and keeps
 * sound, banner and timing in step with the result. Start-up filters the services, sets up the
 * controllers, availability parameters and placements, and only then starts the services. Requests
 * pass through TryShowAdByModule, whose checks depend on the kind of ad; the controllers' results
 * come back through the Controller_ handlers. A full-screen show that starts is also put under a
 * timed watch. Callbacks handed to outside objects hold a weak reference to life_, so they do
 * nothing once the manager is gone.
 */
#include "meta/ads/AdvertisingManager.h"

#include "engine/core/NumberText.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/ioc/ServiceProviderExtension.h"
#include "framework/scheduling/Scheduler.h"
#include "framework/startup/Services.h"
#include "meta/ads/InactivityTimer.h"
#include "platform/native/Reachability.h"
#include "platform/native/ZuApplicationStateRegister.h"

#include <map>

namespace Modules::Advertising {

using Corvel::CustomDebug;
using General::InitializationStatus;
using General::Services;

namespace {

// Compares whole values, not bits: a mask such as RewardedVideo | Interstitial does not count as
// full-screen.
bool IsFullScreenModule(AdModule module) { return module == AdModule::RewardedVideo || module == AdModule::Interstitial; }

} // namespace

AdvertisingManager::AdvertisingManager() { ConnectControllers(); }

// Ends the subscriptions on objects that may outlive the manager, since their callbacks capture a
// raw this. A manager that was never initialized has no background token and no necessary info, so
// those steps are skipped.
AdvertisingManager::~AdvertisingManager()
{
    if (backgroundToken_) ZunKit::ZuApplicationStateRegister::RemoveOnApplicationEnteredBackground(backgroundToken_);
    if (advertisingNecessaryInfo_) {
        advertisingNecessaryInfo_->OnPurchasesListUpdate().Disconnect(purchasesToken_);
        advertisingNecessaryInfo_->OnPersonalDataDeletingDetect().Disconnect(deletedToken_);
        advertisingNecessaryInfo_->OnPlayerLevelUpdate().Disconnect(levelToken_);
    }
    // HasFoundInstance is asked first, so that teardown does not request a timer instance when
    // none has been found.
    if (inactivityToken_ && InactivityTimer::HasFoundInstance())
        InactivityTimer::Instance()->OnUpdateInactivityTimer().Disconnect(inactivityToken_);
}

std::shared_ptr<General::IAdvertisingManager> AdvertisingManager::Instance() { return Services::AdvertisingManager(); }

// ---------------------------------------------------------------- start

void AdvertisingManager::InitializeService(std::shared_ptr<Corvel::Ioc::IServiceContainer> container,
                                           OnComplete onCompleteCallback, OnError onErrorCallback)
{
    auto registered = container ? Corvel::Ioc::GetService<General::IAdvertisingManagerSettings>(*container) : nullptr;
    auto settings = std::dynamic_pointer_cast<AdvertisingManagerSettings>(registered);
    // Missing settings and settings of another type both end in Failed, but only the wrong type is
    // logged. The error callback is called directly and neither callback is stored.
    if (!settings) {
        if (registered) CustomDebug::LogError("[AdvertisingManager] The registered ad settings are not AdvertisingManagerSettings");
        if (onErrorCallback) onErrorCallback(this, InitializationStatus::Failed);
        return;
    }
    onComplete_ = std::move(onCompleteCallback);
    onError_ = std::move(onErrorCallback);
    std::weak_ptr<int> alive = life_;
    // Connected before Initialize is called, because an empty service list is answered inside that
    // call and a later subscription would miss it. The handler disconnects itself, so it serves
    // one answer. Any status but Failed counts as complete, so None, the answer for no services,
    // lets the start go on.
    startToken_ = OnInitialized().Connect([this, alive](InitializationStatus status) {
        if (alive.expired()) return;
        OnInitialized().Disconnect(startToken_);
        startToken_ = 0;
        auto [complete, error] = TakeCallbacks();
        if (status == InitializationStatus::Failed) {
            if (error) error(this, InitializationStatus::Failed);
        } else if (complete) {
            complete();
        }
    });
    SetFullScreenAdTimeoutSeconds(settings->FullScreenAdTimeoutSeconds());
    Initialize(settings->AdServices(), settings->AdvertisingInfo(), settings->AbTestData(),
               settings->AdAvailabilityParameters(), settings->AdvertisingPlacements());
}

std::pair<AdvertisingManager::OnComplete, AdvertisingManager::OnError> AdvertisingManager::TakeCallbacks()
{
    // The queue's callbacks hold its record of this manager: kept, they would keep it for ever.
    std::pair<OnComplete, OnError> callbacks{std::move(onComplete_), std::move(onError_)};
    // A moved-from std::function is left in an unspecified state, so these assignments are what
    // reliably empties the members.
    onComplete_ = nullptr;
    onError_ = nullptr;
    return callbacks;
}

void AdvertisingManager::Initialize(const AdvertisingManagerSettings::AdServiceList& adServices,
                                    std::shared_ptr<IAdvertisingNecessaryInfo> advertisingInfo,
                                    const AdvertisingManagerSettings::AbTestDataList& abTestData,
                                    const std::optional<AdvertisingManagerSettings::ParameterList>& adAvailabilityParameters,
                                    const std::optional<AdvertisingManagerSettings::PlacementList>& advertisingPlacements)
{
    // One call per manager. The flag is set before the work, so an exception further down, such as
    // the one for a duplicate reward placement, still leaves a second call refused.
    if (initialized_) throw Engine::InvalidOperationException("The ad manager has been initialized already");
    initialized_ = true;
    std::weak_ptr<int> alive = life_;
    backgroundToken_ = ZunKit::ZuApplicationStateRegister::AddOnApplicationEnteredBackground([this, alive](bool isBackground) {
        if (!alive.expired()) OnApplicationEnteredBackground(isBackground);
    });

    advertisingNecessaryInfo_ = std::move(advertisingInfo);
    if (advertisingNecessaryInfo_) {
        // The three events treat the banner differently: deleting personal data hides it
        // unconditionally, a purchase hides it only if the default placement is no longer
        // available, and a level change asks for it to be shown.
        deletedToken_ = advertisingNecessaryInfo_->OnPersonalDataDeletingDetect().Connect([this, alive] {
            if (!alive.expired()) TryHideAdByModule(AdModule::Banner);
        });
        purchasesToken_ = advertisingNecessaryInfo_->OnPurchasesListUpdate().Connect([this, alive] {
            if (!alive.expired() && !IsAdModuleByPlacementAvailable(AdModule::Banner, AdPlacementType::DefaultPlacement))
                TryHideAdByModule(AdModule::Banner);
        });
        levelToken_ = advertisingNecessaryInfo_->OnPlayerLevelUpdate().Connect([this, alive](int) {
            if (!alive.expired()) TryShowAdByModule(AdModule::Banner, AdPlacementType::DefaultPlacement);
        });
    }

    std::map<std::string, AdsRewardedVideoPlacementsController::Settings> rewards;
    // One data object may implement several of these interfaces, hence separate tests instead of
    // an else chain. For the in-game and cross-promo data the last match in the list wins. Reward
    // settings are merged from all entries, and a placement named twice throws, even when the two
    // come from different objects.
    for (const auto& data : abTestData) {
        if (!data) continue;
        if (auto inGame = std::dynamic_pointer_cast<General::IInGameAdvertisingAbTestData>(data))
            inGameAdvertisingAbTestData_ = std::move(inGame);
        if (auto rewardSettings = std::dynamic_pointer_cast<General::IAbTestRewardSettingsData>(data))
            for (const auto& entry : rewardSettings->GetRewardsSettings())
                if (!rewards.emplace(entry.PlacementName(), entry.RvSettings()).second)
                    throw Engine::ArgumentException(std::string(General::EventParameters::DuplicateKeyMessage) +
                                                    entry.PlacementName());
        if (auto crossPromo = std::dynamic_pointer_cast<General::ICrossPromoAdvertisingAbTestData>(data))
            crossPromoAdvertisingAbTestData_ = std::move(crossPromo);
    }
    adsRewardedVideoPlacementsController_.emplace(std::move(rewards));

    AdvertisingManagerSettings::AdServiceList supported;
    // Null services and those that report themselves unsupported are dropped here, once for the
    // controllers and the initializer alike. The ad simulator in its default state goes this way.
    for (const auto& service : adServices)
        if (service && service->IsSupportedByCurrentPlatform()) supported.push_back(service);

    // The controllers get the services before ServicesInitializer starts them, so that they are
    // set up when the first load answers arrive.
    interstitialController.Initialize(supported, &analyticsTracker);
    bannerController.Initialize(supported, &analyticsTracker);
    rewardedVideoController.Initialize(supported, &analyticsTracker);
    crossPromoController.Initialize(supported, &analyticsTracker);

    // Parameters go in before placements, because both the predefined placements and the builder
    // for the configured ones work from the parameter library.
    FillPreDefinedAvailabilityParameters();
    if (adAvailabilityParameters) availabilityParametersLib.Add(*adAvailabilityParameters);
    FillPreDefinedPlacements();
    if (advertisingPlacements) {
        const AdPlacementBuilder builder(availabilityParametersLib, adPlacementsController);
        for (const auto& model : *advertisingPlacements) adPlacementsController.AddPlacement(builder.CreatePlacementSpec(model));
    }

    std::vector<std::shared_ptr<General::IInitializable>> providers(supported.begin(), supported.end());
    // With no service the initializer reports None inside this call.
    ServicesInitializer::Initialize(std::move(providers));
}

void AdvertisingManager::FillPreDefinedAvailabilityParameters()
{
    BaseAdvertisingManager::FillPreDefinedAvailabilityParameters();
    availabilityParametersLib.Add(PreDefinedAdAvailabilityParameters::Advertising(*this));
}

void AdvertisingManager::FillPreDefinedPlacements()
{
    BaseAdvertisingManager::FillPreDefinedPlacements();
    PreDefinedAdPlacements::Fill(availabilityParametersLib, adPlacementsController, *this);
}

// ---------------------------------------------------------------- requests

bool AdvertisingManager::IsNetworkReachable() const
{
    try {
        return ZunKit::ReachabilityHandler::Instance()->NetworkStatus() != ZunKit::NetworkStatus::NotReachable;
    } catch (const std::exception& e) {
        // Without a reading the device counts as offline: no ad is asked of a network
        // that may not be there.
        CustomDebug::LogError(std::string("[AdvertisingManager] No network status: ") + e.what());
        return false;
    }
}

// Compares the time since the last full-screen hide, rewarded videos included, with the configured
// delay. With a delay of 30, an ad hidden at 12:00:00 blocks interstitials at 12:00:29 and no
// longer at 12:00:30. Throws when Initialize was given no in-game test data.
bool AdvertisingManager::IsInterstitialDelayEnded() const
{
    auto* data = InGameAdvertisingAbTestData();
    if (!data) throw Engine::InvalidOperationException(PreDefinedAdAvailabilityParameters::NoInGameDataMessage);
    const double seconds = (Engine::DateTime::Now() - lastInterstitialShowDateTime_).TotalSeconds();
    return seconds >= data->delayBetweenInterstitials();
}

bool AdvertisingManager::IsCrossPromoAvailable() { return PreDefinedAdPlacements::IsCrossPromoAvailable(adPlacementsController); }

// Reports a refused request to analytics. The availability query is made for the info it can fill
// in; its own result is ignored and the check is always sent as false. Modules other than the two
// full-screen ones send nothing.
void AdvertisingManager::SendRefusal(AdModule module, const std::string& placement, const std::string& error)
{
    if (module == AdModule::Interstitial) {
        const InterstitialController::Info* info = nullptr;
        interstitialController.IsInterstitialAvailable(&info);
        interstitialController.SendAdAvailabilityCheck(placement, false, info, error);
    } else if (module == AdModule::RewardedVideo) {
        const RewardedVideoController::Info* info = nullptr;
        rewardedVideoController.IsRewardedVideoAvailable(&info);
        rewardedVideoController.SendAdAvailabilityCheck(placement, false, info, error);
    }
}

void AdvertisingManager::TryShowAdByModule(AdModule module, const std::string& placement, AdCallback callback)
{
    // Holds the callback by reference, so it must not be used on a path where the callback has
    // already been moved into a controller.
    auto answer = [&callback](AdActionResultType result) {
        if (callback) callback(result);
    };
    switch (module) {
    case AdModule::Interstitial:
        // An available cross promo takes the place of the network interstitial. This branch skips
        // both the delay and the network check, and a refusal by the placement is answered without
        // an analytics report.
        if (IsCrossPromoAvailable()) {
            if (!IsAdModuleByPlacementAvailable(AdModule::Interstitial, placement)) {
                answer(AdActionResultType::NotAvailable);
                return;
            }
            bannerController.HideBanner(nullptr);
            // The state before and after tells whether this request started the promo. A request
            // made while one is already showing must not start a new watch, as that would void the
            // running one and restart its time.
            const bool was = crossPromoController.IsShowing();
            crossPromoController.ShowInterstitial(placement, std::move(callback));
            if (!was && crossPromoController.IsShowing()) WatchShow(AdModule::Interstitial);
            return;
        }
        // Applies to network interstitials only; rewarded videos enter below it. The refusal is
        // answered NotAvailable and not reported to analytics.
        if (!IsInterstitialDelayEnded()) {
            answer(AdActionResultType::NotAvailable);
            return;
        }
        [[fallthrough]];
    case AdModule::RewardedVideo:
        // Tested before availability, so an offline device is answered NoInternet even if an ad is
        // already loaded.
        if (!IsNetworkReachable()) {
            SendRefusal(module, placement, AdAvailabilityErrorType::NoInternet);
            answer(AdActionResultType::NoInternet);
            return;
        }
        if (!IsAdModuleByPlacementAvailable(module, placement)) {
            SendRefusal(module, placement, AdAvailabilityErrorType::NoAdAvailable);
            answer(AdActionResultType::NotAvailable);
            return;
        }
        // The watch starts only if ShowAdByModule returns true; a request it turns down leaves any
        // earlier watch in force.
        if (ShowAdByModule(module, placement, std::move(callback))) WatchShow(module);
        return;
    case AdModule::Banner: {
        // The banner pass runs offline too (a banner may be at hand), but the request's one
        // answer is then NoInternet.
        const bool online = IsNetworkReachable();
        ShowAdByModule(AdModule::Banner, placement, online ? std::move(callback) : AdCallback());
        if (!online) answer(AdActionResultType::NoInternet);
        return;
    }
    default: ShowAdByModule(module, placement, std::move(callback)); return;
    }
}

// Needs both the necessary info and the rewards table that Initialize builds, and throws without
// them. The player level is read on each call, so the settings follow level changes.
General::RewardedVideoPlacementSettings AdvertisingManager::GetPlacementSettings(const std::string& placement)
{
    if (!advertisingNecessaryInfo_ || !adsRewardedVideoPlacementsController_)
        throw Engine::InvalidOperationException(PreDefinedAdAvailabilityParameters::NoNecessaryInfoMessage);
    return adsRewardedVideoPlacementsController_->GetPlacementSettings(placement,
                                                                       advertisingNecessaryInfo_->CurrentPlayerLevel());
}

void AdvertisingManager::SetIsSubscriptionShowing(bool value)
{
    // Setting the same value again does nothing. On a change, the flag and the cross-promo
    // controller are updated first, so that the banner update runs on the new state.
    if (value == isSubscriptionShowing_) return;
    isSubscriptionShowing_ = value;
    crossPromoController.SetSubscriptionPopupActive(value);
    UpdateBanner();
}

// ---------------------------------------------------------------- results

void AdvertisingManager::Controller_OnAdShow(AdModule module, AdActionResultType result, int delay,
                                             const std::string& errorDescription, const std::string& adIdentifier,
                                             const std::string& placement)
{
    BaseAdvertisingManager::Controller_OnAdShow(module, result, delay, errorDescription, adIdentifier, placement);
    // A failed show is neither counted nor allowed to block the sound, since the block is lifted
    // in Controller_OnAdHide and a show that never began may get no hide.
    if (result != AdActionResultType::Success) return;
    if (module == AdModule::Interstitial) ++interstitialTimesShown_;
    if (IsFullScreenModule(module)) SetSoundBlocked(true);
}

void AdvertisingManager::Controller_OnAdHide(AdModule module, AdActionResultType result,
                                             const std::string& errorDescription, const std::string& adIdentifier)
{
    if (IsFullScreenModule(module)) UpdateBanner();
    BaseAdvertisingManager::Controller_OnAdHide(module, result, errorDescription, adIdentifier);
    if (!IsFullScreenModule(module)) return;
    // Stamped at the hide, not at the show, so the time spent watching does not count towards the
    // delay. A rewarded video restarts the delay too, and the result does not matter: a skipped ad
    // counts like a finished one.
    lastInterstitialShowDateTime_ = Engine::DateTime::Now();
    SetSoundBlocked(false);
}

void AdvertisingManager::Controller_OnAdRespond(AdModule module, int delay, AdActionResultType result,
                                                const std::string& errorDescription, const std::string& adIdentifier)
{
    // Only a successful banner load gets the extra steps on either side of the base handling;
    // other answers go straight to the base class.
    const bool readyBanner = module == AdModule::Banner && result == AdActionResultType::Success;
    if (readyBanner) UpdateBanner();
    BaseAdvertisingManager::Controller_OnAdRespond(module, delay, result, errorDescription, adIdentifier);
    // A ready banner is wanted under "Default", even after a hide request.
    if (readyBanner) TryShowAdByModule(AdModule::Banner, AdPlacementType::DefaultPlacement);
}

void AdvertisingManager::SetSoundBlocked(bool isBlocked)
{
    // Without a sound manager the request is dropped. Block and unblock pass the same reason, so
    // the second matches the first.
    if (auto sound = Services::SoundManager()) sound->SetBlocked(isBlocked, SoundBlockReason);
}

// ---------------------------------------------------------------- watchdog

void AdvertisingManager::WatchShow(AdModule module)
{
    // Each watch takes a new number, which voids the one before. If show A gets 1 and show B gets
    // 2, A's timer finds 1 against 2 and returns, so it cannot end B early. The number advances
    // even when there is no scheduler, in which case the show runs without a time limit.
    const int generation = ++showGeneration_;
    std::weak_ptr<int> alive = life_;
    auto* scheduler = Corvel::Scheduling::Scheduler::Instance();
    if (!scheduler) return;
    scheduler->CallMethodWithDelay(
        Corvel::Scheduling::SchedulerTarget(life_),
        [this, alive, module, generation] {
            if (!alive.expired()) OnShowTimedOut(module, generation);
        },
        static_cast<float>(fullScreenAdTimeoutSeconds_), true);
}

void AdvertisingManager::OnShowTimedOut(AdModule module, int generation)
{
    // A later show has its own watch; this one ended.
    if (generation != showGeneration_) return;
    const std::string why = "[AdvertisingManager] The " + Advertising::ToString(module) + " show got no hide within " +
                            Engine::Invariant::ToString(fullScreenAdTimeoutSeconds_) + " s: it ends with Error";
    // Cross promos and network interstitials are both watched as Interstitial, so IsShowing
    // decides which of the two controllers has to end its show.
    if (module == AdModule::RewardedVideo) rewardedVideoController.EndShowWithoutHide(AdActionResultType::Error, why);
    else if (crossPromoController.IsShowing()) crossPromoController.EndShowWithoutHide(AdActionResultType::Error, why);
    else interstitialController.EndShowWithoutHide(AdActionResultType::Error, why);
}

// ---------------------------------------------------------------- background and inactivity

void AdvertisingManager::OnApplicationEnteredBackground(bool isBackground)
{
    // Only the return to the foreground asks for an ad. The request goes through the scheduler
    // with no delay instead of running inside the state callback, and it passes the same checks as
    // any other interstitial.
    if (isBackground) return;
    std::weak_ptr<int> alive = life_;
    if (auto* scheduler = Corvel::Scheduling::Scheduler::Instance())
        scheduler->CallMethodWithDelay(
            Corvel::Scheduling::SchedulerTarget(life_),
            [this, alive] {
                if (!alive.expired()) TryShowAdByModule(AdModule::Interstitial, AdPlacementType::Background);
            },
            0.0f, false);
}

// May be called again: the old subscription is dropped first, so one tick does not lead to two
// requests, and the new condition replaces the old. Without a timer instance nothing changes.
void AdvertisingManager::CreateInactivityTimer(std::function<bool()> checkCondition)
{
    InactivityTimer* timer = InactivityTimer::Instance();
    if (!timer) return;
    if (inactivityToken_) timer->OnUpdateInactivityTimer().Disconnect(inactivityToken_);
    std::weak_ptr<int> alive = life_;
    inactivityToken_ = timer->OnUpdateInactivityTimer().Connect([this, alive] {
        if (!alive.expired()) OnInactivityTick();
    });
    timer->SetUpdateTimerCondition(std::move(checkCondition));
}

void AdvertisingManager::OnInactivityTick()
{
    // Asked ahead of the request because the callback below resets the timer on any result,
    // refusals included. Returning here leaves the idle time running until the placement becomes
    // available; a refusal further on, for example because the interstitial delay has not ended,
    // starts it over.
    if (!IsAdModuleByPlacementAvailable(AdModule::Interstitial, AdPlacementType::Inactivity)) return;
    TryShowAdByModule(AdModule::Interstitial, AdPlacementType::Inactivity, [](AdActionResultType) {
        if (InactivityTimer::HasFoundInstance()) InactivityTimer::Instance()->ResetInactivityTimer();
    });
}

// Reads 0 when no timer has been found, without requesting an instance.
float AdvertisingManager::InactivityTime() const
{
    return InactivityTimer::HasFoundInstance() ? InactivityTimer::Instance()->InactivityTime() : 0.0f;
}

} // namespace Modules::Advertising

BRIM_TYPE(Modules::Advertising::AdvertisingManager, "Modules.Advertising",
          .Implements<Modules::General::IAdvertisingManager, Modules::General::IInitializableService>().Attribute(
              Modules::General::InitQueueServiceAttribute(4, Engine::TypeOf<Modules::General::IAdvertisingManager>())))
