/*
 * Drives the ad kinds over the services that offer them: it picks a ready implementor for a show
 * request and turns the implementors' events into analytics, log lines and signals. Initialize
 * subscribes to the services first; a service enters advertisingServiceInfos, the list that the
 * availability scans walk, once it reports a successful start. A request that goes ahead is kept
 * in one slot (placement and callback) and isShowing marks the running show. Full-screen kinds
 * answer the requester at the hide event, the banner at its show event, and a failed show answers
 * at once with Error. The last part holds what differs for the interstitial, rewarded-video,
 * banner and cross-promotion controllers.
 */
#include "meta/ads/AdvertisingController.h"

#include "engine/threading/MainThread.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "meta/ads/AdAvailability.h"

#include <algorithm>

namespace Modules::Advertising {

using Corvel::CustomDebug;
using General::InitializationStatus;

namespace {

// Goes by the service's name. The respond, show and click handlers use it to keep cross-promotion
// out of the analytics, while their log lines and signals still go out.
bool IsCrossPromoService(const IAdvertisingService& service)
{
    return service.ServiceName() == IAdvertisingService::CrossPromoServiceName;
}

// The first module in the service's own order that casts to T wins, so a second module of the same
// kind is not used. A null module casts to null and is passed over. The result shares ownership
// with the service's list.
template <class T>
std::shared_ptr<T> FirstOfKind(const IAdvertisingService& service)
{
    for (const auto& module : service.SupportedAdsModules())
        if (auto implementor = std::dynamic_pointer_cast<T>(module)) return implementor;
    return nullptr;
}

// The kind's name in the controllers' error lines.
template <class T>
const char* KindName()
{
    // The last branch takes whatever type is left, so a new kind needs its own branch here or it
    // is logged under the cross-promotion name.
    if constexpr (std::is_same_v<T, BannerModuleImplementor>) return "BannerModuleImplementor";
    else if constexpr (std::is_same_v<T, InterstitialModuleImplementor>) return "InterstitialModuleImplementor";
    else if constexpr (std::is_same_v<T, RewardedVideoModuleImplementor>) return "RewardedVideoModuleImplementor";
    else return "CrossPromoModuleImplementor";
}

} // namespace

// ---------------------------------------------------------------- generic part

template <class T>
AdvertisingController<T>::~AdvertisingController()
{
    // The event handlers capture a bare `this`, so they have to be unsubscribed before the
    // controller goes away. A startToken of 0 means that the start report has been handled and its
    // connection dropped.
    for (Subscription& s : subscriptions_) {
        if (s.startToken) s.service->OnServiceInitialized().Disconnect(s.startToken);
        // The indexes below follow the order in which SubscribeOnServiceEvents fills the token
        // list: 0 is impression data, 3 is show, 6 is expire. An entry without the full set of 7
        // has nothing stored to unsubscribe. Adding an event means changing the list there, this
        // count and the lines below together.
        if (s.eventTokens.size() != 7) continue;
        s.implementor->OnImpressionDataReceive().Unsubscribe(s.eventTokens[0]);
        s.implementor->OnAdRequested().Unsubscribe(s.eventTokens[1]);
        s.implementor->OnAdRespond().Unsubscribe(s.eventTokens[2]);
        s.implementor->OnAdShow().Unsubscribe(s.eventTokens[3]);
        s.implementor->OnAdHide().Unsubscribe(s.eventTokens[4]);
        s.implementor->OnAdClick().Unsubscribe(s.eventTokens[5]);
        s.implementor->OnAdExpire().Unsubscribe(s.eventTokens[6]);
    }
}

// Only makes the subscriptions; the info list stays as it is until a service reports success. Null
// services and services without a module of this kind are skipped. The tracker may be null, which
// is why its uses in the handlers test it first.
template <class T>
void AdvertisingController<T>::Initialize(const std::vector<std::shared_ptr<IAdvertisingService>>& services,
                                          AdAnalyticsTracker* tracker)
{
    analyticsTracker = tracker;
    for (const auto& service : services) {
        if (!service) continue;
        auto implementor = FirstOfKind<T>(*service);
        if (!implementor) continue;
        Subscription s;
        s.service = service;
        s.implementor = implementor;
        // Stands for the controller's lifetime: the start report may run from a posted task after
        // the controller is destroyed, and the expired pointer then stops it before it touches
        // `this`.
        std::weak_ptr<int> alive = life_;
        s.startToken = service->OnServiceInitialized().Connect(
            [this, alive](General::IInitializable* reporter, InitializationStatus status) {
                // Before the main thread is set up there is nowhere to post to, so the report is
                // then handled directly on the thread that raised it.
                if (Engine::MainThread::IsInitialized() && !Engine::MainThread::IsMainThread()) {
                    // The lists are main-thread state; the services initializer's aggregate
                    // is posted after this, so the lists are complete when the start ends.
                    Engine::MainThread::Post([this, alive, reporter, status] {
                        // Tested when the task runs, not when it is posted, since the controller
                        // can be destroyed in between.
                        if (!alive.expired()) Service_OnServiceInitialized(reporter, status);
                    });
                    return;
                }
                if (!alive.expired()) Service_OnServiceInitialized(reporter, status);
            });
        // The entry has to be in the list before the next call, which looks it up by implementor
        // to store the event tokens in it.
        subscriptions_.push_back(std::move(s));
        SubscribeOnServiceEvents(implementor);
    }
}

// Compares addresses as IInitializable pointers, the type that the reporter arrives in. The result
// points into subscriptions_, so it must not be held across an insertion there.
template <class T>
typename AdvertisingController<T>::Subscription* AdvertisingController<T>::FindSubscription(
    const General::IInitializable* reporter)
{
    for (Subscription& s : subscriptions_)
        if (static_cast<const General::IInitializable*>(s.service.get()) == reporter) return &s;
    return nullptr;
}

template <class T>
void AdvertisingController<T>::SubscribeOnServiceEvents(const std::shared_ptr<T>& implementor)
{
    Subscription* s = nullptr;
    // There is no break, so the last entry with this implementor gets the tokens. Initialize has
    // just appended that entry, so this holds even when two services share one implementor.
    for (Subscription& each : subscriptions_)
        if (each.implementor == implementor) s = &each;
    // A braced list is evaluated left to right, so each token's place equals the position of its
    // event here. The destructor depends on that order.
    std::vector<std::uint64_t> tokens{
        implementor->OnImpressionDataReceive().Subscribe(
            [this](IAdvertisingService* sv, AdModule m, const std::string& json, const std::string& id, float revenue) {
                OnImpressionData(sv, m, json, id, revenue);
            }),
        implementor->OnAdRequested().Subscribe(
            [this](IAdvertisingService* sv, AdModule m, const std::string& id) { OnRequested(sv, m, id); }),
        implementor->OnAdRespond().Subscribe([this](IAdvertisingService* sv, AdModule m, int delay, AdActionResultType r,
                                                    const std::string& error, const std::string& id) {
            OnRespond(sv, m, delay, r, error, id);
        }),
        implementor->OnAdShow().Subscribe([this](IAdvertisingService* sv, AdModule m, AdActionResultType r, int delay,
                                                 const std::string& error, const std::string& id) {
            AdvertisingService_OnAdShow(sv, m, r, delay, error, id);
        }),
        implementor->OnAdHide().Subscribe(
            [this](IAdvertisingService* sv, AdModule m, AdActionResultType r, const std::string& error,
                   const std::string& id) { OnHide(sv, m, r, error, id); }),
        implementor->OnAdClick().Subscribe(
            [this](IAdvertisingService* sv, AdModule m, const std::string& id) { OnClick(sv, m, id); }),
        implementor->OnAdExpire().Subscribe(
            [this](IAdvertisingService* sv, AdModule m, int delay, const std::string& id) { OnExpire(sv, m, delay, id); }),
    };
    if (s) s->eventTokens = std::move(tokens);
}

// A report other than Success leaves the connection in place, so a service that fails first and
// succeeds on a later attempt is still taken in.
template <class T>
void AdvertisingController<T>::Service_OnServiceInitialized(General::IInitializable* reporter, InitializationStatus status)
{
    if (status != InitializationStatus::Success) return;
    Subscription* s = FindSubscription(reporter);
    if (!s) return;
    // Dropped before the service is added, so that later reports of the same service no longer
    // arrive and it is not listed twice.
    if (s->startToken) s->service->OnServiceInitialized().Disconnect(s->startToken);
    s->startToken = 0;
    AddStartedService(reporter);
}

template <class T>
void AdvertisingController<T>::AddStartedService(General::IInitializable* reporter)
{
    Subscription* s = FindSubscription(reporter);
    if (!s) return;
    // Read anew: the list may have changed since the subscriptions were made.
    auto implementor = FirstOfKind<T>(*s->service);
    if (!implementor) {
        // The service started without an implementor of this kind: nothing to take, and
        // the events subscribed at start stay the only link to it.
        CustomDebug::LogError("[AdvertisingController] Service " + s->service->ServiceName() +
                              " started without a " + KindName<T>() + " in its modules: it is left out");
        return;
    }
    // Appended in the order in which services start, not the order given to Initialize, and the
    // scans ask in this order. If B starts before A, B is asked first. The unit id stays empty
    // until the first successful respond event fills it.
    advertisingServiceInfos.push_back(Info{s->service, std::move(implementor), std::string()});
}

// There is a single slot: a new record replaces an earlier callback without answering it. Callers
// therefore check isShowing before they record.
template <class T>
void AdvertisingController<T>::RecordRequest(const std::string& placement, AdCallback callback)
{
    advertisingPlacement = placement;
    advertisingHideCallback = std::move(callback);
}

// Answers the recorded request at most once; without a recorded callback it does nothing, so more
// than one handler may call it for the same show.
template <class T>
void AdvertisingController<T>::AnswerRequester(AdActionResultType result)
{
    if (!advertisingHideCallback) return;
    // The slot is emptied before the call, so a callback that makes a new request can record it
    // without having it wiped afterwards. The explicit null is needed because a moved-from
    // std::function is left in an unspecified state.
    AdCallback callback = std::move(advertisingHideCallback);
    advertisingHideCallback = nullptr;
    callback(result);
}

template <class T>
void AdvertisingController<T>::OnImpressionData(IAdvertisingService* service, AdModule module, const std::string& json,
                                                const std::string& adIdentifier, float revenue)
{
    if (analyticsTracker) analyticsTracker->SendImpressionDataReceive(*service, module, json, adIdentifier, revenue);
    CustomDebug::Log("On " + service->ServiceName() + " ImpressionDataReceive: " + "AdType = " + ToString(module) +
                     "; AdId = " + adIdentifier + ";");
}

template <class T>
void AdvertisingController<T>::OnRequested(IAdvertisingService* service, AdModule module, const std::string& adIdentifier)
{
    if (analyticsTracker) analyticsTracker->SendAdRequested(*service, module, adIdentifier);
    CustomDebug::Log("On " + service->ServiceName() + " AdRequested: " + "AdType = " + ToString(module) +
                     "; AdId = " + adIdentifier);
}

template <class T>
void AdvertisingController<T>::OnRespond(IAdvertisingService* service, AdModule module, int delay,
                                         AdActionResultType result, const std::string& errorDescription,
                                         const std::string& adIdentifier)
{
    // Keeps the id of the ad that the service loaded last. A failed response leaves the earlier id
    // standing.
    if (result == AdActionResultType::Success)
        for (Info& info : advertisingServiceInfos)
            if (info.advertisingService.get() == service) {
                info.unitId = adIdentifier;
                break;
            }
    if (analyticsTracker && !IsCrossPromoService(*service))
        analyticsTracker->SendAdRespond(*service, module, delay, result, errorDescription, adIdentifier);
    CustomDebug::Log("On " + service->ServiceName() + " AdRespond: AdType = " + ToString(module) + "; " +
                     "AdId = " + adIdentifier + "; Result = " + ToString(result) + "; " + "Error: " + errorDescription +
                     "; Delay = " + std::to_string(delay));
    onAdRespond_.Emit(module, delay, result, errorDescription, adIdentifier);
}

template <class T>
void AdvertisingController<T>::OnExpire(IAdvertisingService* service, AdModule module, int delay,
                                        const std::string& adIdentifier)
{
    if (analyticsTracker) analyticsTracker->SendAdExpire(*service, module, delay, adIdentifier);
    CustomDebug::Log("On " + service->ServiceName() + " AdExpire: " + "AdType = " + ToString(module) + "; AdId = " +
                     adIdentifier + "; Delay = " + std::to_string(delay));
}

template <class T>
void AdvertisingController<T>::OnHide(IAdvertisingService* service, AdModule module, AdActionResultType result,
                                      const std::string& errorDescription, const std::string& adIdentifier)
{
    // Built before the check below because both outcomes log it, the ignored hide with a suffix.
    const std::string line = "On " + service->ServiceName() + " AdHide: AdType = " + ToString(module) + "; " +
                             "AdId = " + adIdentifier + "; Result = " + ToString(result) + "; Error: " +
                             errorDescription + ";";
    if (IsFullScreen() && !isShowing) {
        // A second hide for one show, or one after the watchdog ended the show: the show
        // has had its outcome (sound, banner, delay, answer) already.
        CustomDebug::Log(line + " (no " + ToString(module) + " is showing: ignored)");
        return;
    }
    // Cleared before the signal and the answer, so that code reacting to either sees the show as
    // over and can ask for the next one.
    isShowing = false;
    CustomDebug::Log(line);
    onAdHide_.Emit(module, result, errorDescription, adIdentifier);
    AnswerRequester(result);
}

// Ends a show whose hide event did not come: listeners get a hide with the given result, the
// reason as error text and an empty ad id, then the requester is answered. Without a running show
// it does nothing. If the real hide of a full-screen ad arrives later, OnHide finds isShowing
// false and ignores it.
template <class T>
void AdvertisingController<T>::EndShowWithoutHide(AdActionResultType result, const std::string& why)
{
    if (!isShowing) return;
    isShowing = false;
    CustomDebug::LogWarning(why);
    // Interstitial also stands for the cross-promotion kind, which has no branch below.
    AdModule kind = AdModule::Interstitial;
    if constexpr (std::is_same_v<T, RewardedVideoModuleImplementor>) kind = AdModule::RewardedVideo;
    if constexpr (std::is_same_v<T, BannerModuleImplementor>) kind = AdModule::Banner;
    onAdHide_.Emit(kind, result, why, std::string());
    AnswerRequester(result);
}

// The show handling shared by all kinds. A success leaves the requester waiting, for the hide
// event or for the banner's own handler.
template <class T>
void AdvertisingController<T>::OnShowCommon(IAdvertisingService* service, AdModule module, AdActionResultType result,
                                            int delay, const std::string& errorDescription,
                                            const std::string& adIdentifier)
{
    if (analyticsTracker && !IsCrossPromoService(*service))
        analyticsTracker->SendAdShow(*service, module, result, delay, errorDescription, adIdentifier, advertisingPlacement);
    // No hide is awaited for a show that failed, so the state is cleared and the requester
    // answered here. This happens before the show signal, so its listeners already see isShowing
    // false.
    if (result == AdActionResultType::Error) {
        isShowing = false;
        AnswerRequester(AdActionResultType::Error);
    }
    CustomDebug::Log("On " + service->ServiceName() + " AdShow: AdType = " + ToString(module) + "; " + "AdId = " +
                     adIdentifier + "; Result = " + ToString(result) + "; " + "Error: " + errorDescription +
                     "; Delay = " + std::to_string(delay));
    onAdShow_.Emit(module, result, delay, errorDescription, adIdentifier, advertisingPlacement);
}

template <class T>
void AdvertisingController<T>::AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module,
                                                           AdActionResultType result, int delay,
                                                           const std::string& errorDescription,
                                                           const std::string& adIdentifier)
{
    OnShowCommon(service, module, result, delay, errorDescription, adIdentifier);
}

template <class T>
void AdvertisingController<T>::OnClick(IAdvertisingService* service, AdModule module, const std::string& adIdentifier)
{
    if (analyticsTracker && !IsCrossPromoService(*service))
        analyticsTracker->SendAdClick(*service, module, adIdentifier, advertisingPlacement);
    CustomDebug::Log("On " + service->ServiceName() + " AdClick: AdType = " + ToString(module) + "; " + "AdId = " +
                     adIdentifier + ";");
    onAdClick_.Emit(module, adIdentifier, advertisingPlacement);
}

// The member templates are defined in this source file, so each kind has to be instantiated here
// for other sources to link against it. A new kind needs a line of its own.
template class AdvertisingController<BannerModuleImplementor>;
template class AdvertisingController<InterstitialModuleImplementor>;
template class AdvertisingController<RewardedVideoModuleImplementor>;
template class AdvertisingController<CrossPromoModuleImplementor>;

// ---------------------------------------------------------------- full-screen kinds

namespace {

// The scan of the interstitial and rewarded-video controllers: each info in turn becomes
// the chosen one; the first ready answers.
template <class Info, class Ready>
bool Scan(const std::vector<Info>& infos, const Info** chosen, Ready ready)
{
    // Also remembers an info that was not ready, so that a failed check can still be reported
    // against a service. With A, B and C where B is ready, the choice is B and C is not asked;
    // with none ready it is C; with an empty list it is null.
    const Info* last = nullptr;
    for (const Info& info : infos) {
        last = &info;
        if (ready(*info.controlledElement)) {
            if (chosen) *chosen = last;
            return true;
        }
    }
    if (chosen) *chosen = last;
    return false;
}

} // namespace

// The chosen pointer refers into advertisingServiceInfos and is valid only until that list
// changes.
bool InterstitialController::IsInterstitialAvailable(const Info** chosen) const
{
    return Scan(advertisingServiceInfos, chosen,
                [](const InterstitialModuleImplementor& i) { return i.IsInterstitialAvailable(); });
}

void InterstitialController::ShowInterstitial(const std::string& placement, AdCallback callback)
{
    const Info* chosen = nullptr;
    // The scan runs even if the request is then refused because a show is running, since the
    // availability report needs a service to name.
    const bool found = IsInterstitialAvailable(&chosen);
    std::string error = AdAvailabilityErrorType::NoAdAvailable;
    if (isShowing) {
        // The running show keeps its placement and its requester.
        error = AdAvailabilityErrorType::AdIsShowing;
    } else if (advertisingServiceInfos.empty()) {
        error = AdAvailabilityErrorType::NoAdServiceAvailable;
    } else {
        // The callback is moved away only in this branch. The two refusals above leave it with the
        // parameter, which is what the last line of the method calls.
        RecordRequest(placement, std::move(callback));
        if (found) {
            // Set before the implementor is called, because it may raise its show event from
            // inside that call. An Error event would clear the flag, and setting it afterwards
            // would leave a show marked as running that had already failed.
            isShowing = true;
            SendAdAvailabilityCheck(placement, true, chosen, std::string());
            chosen->controlledElement->ShowInterstitial(placement);
            return;
        }
        SendAdAvailabilityCheck(placement, false, chosen, error);
        // The request was recorded just above, so it is answered through the slot, which also
        // empties it.
        AnswerRequester(AdActionResultType::NotAvailable);
        return;
    }
    SendAdAvailabilityCheck(placement, false, chosen, error);
    if (callback) callback(AdActionResultType::NotAvailable);
}

void InterstitialController::HideInterstitial(AdCallback callback)
{
    isShowing = false;
    if (callback) callback(AdActionResultType::Error);
    throw Engine::NotImplementedException("HideInterstitial method for IInterstitial not implemented");
}

void InterstitialController::SendAdAvailabilityCheck(const std::string& placement, bool isAdAvailable, const Info* info,
                                                     const std::string& errorDescription)
{
    // The info is null when no service has started, so a request refused for that reason reaches
    // the requester but not the analytics.
    if (!info || !analyticsTracker) return;
    analyticsTracker->SendAdAvailabilityCheck(*info->advertisingService, info->controlledElement->GetAdModule(),
                                              isAdAvailable, placement, errorDescription);
}

bool RewardedVideoController::IsRewardedVideoAvailable(const Info** chosen) const
{
    return Scan(advertisingServiceInfos, chosen, [](const RewardedVideoModuleImplementor& v) { return v.IsVideoAvailable(); });
}

// Follows the same steps as ShowInterstitial. While a video runs, a second request is reported as
// AdIsShowing and its own callback gets NotAvailable, and the first requester still waits for the
// hide. With services present but none ready, the request is recorded and answered NotAvailable
// straight away.
void RewardedVideoController::ShowVideo(const std::string& placement, AdCallback callback)
{
    const Info* chosen = nullptr;
    const bool found = IsRewardedVideoAvailable(&chosen);
    std::string error = AdAvailabilityErrorType::NoAdAvailable;
    if (isShowing) {
        error = AdAvailabilityErrorType::AdIsShowing;
    } else if (advertisingServiceInfos.empty()) {
        error = AdAvailabilityErrorType::NoAdServiceAvailable;
    } else {
        RecordRequest(placement, std::move(callback));
        if (found) {
            // Set ahead of the call for an implementor that reports the show, or its failure,
            // before ShowVideo returns.
            isShowing = true;
            SendAdAvailabilityCheck(placement, true, chosen, std::string());
            chosen->controlledElement->ShowVideo(placement);
            return;
        }
        SendAdAvailabilityCheck(placement, false, chosen, error);
        AnswerRequester(AdActionResultType::NotAvailable);
        return;
    }
    SendAdAvailabilityCheck(placement, false, chosen, error);
    if (callback) callback(AdActionResultType::NotAvailable);
}

void RewardedVideoController::HideRewardedVideo(AdCallback callback)
{
    isShowing = false;
    if (callback) callback(AdActionResultType::Error);
    throw Engine::NotImplementedException("HideRewardedVideo method for IRewardedVideo not implemented");
}

void RewardedVideoController::SendAdAvailabilityCheck(const std::string& placement, bool isAdAvailable, const Info* info,
                                                      const std::string& errorDescription)
{
    if (!info || !analyticsTracker) return;
    analyticsTracker->SendAdAvailabilityCheck(*info->advertisingService, info->controlledElement->GetAdModule(),
                                              isAdAvailable, placement, errorDescription);
}

// ---------------------------------------------------------------- banner

bool BannerController::IsBannerAvailable(const std::string& placement, const Info** chosen)
{
    // Unlike the full-screen scan, this leaves the choice null when no banner is ready. Each info
    // asked is passed to the tracker: with three infos and the second one ready, that makes two
    // calls, false and then true.
    if (chosen) *chosen = nullptr;
    for (const Info& info : advertisingServiceInfos) {
        const bool ready = info.controlledElement->IsBannerAvailable();
        // The tracker drops banner availability reports; the call stays for a tracker that
        // would not.
        if (analyticsTracker)
            analyticsTracker->SendAdAvailabilityCheck(*info.advertisingService, AdModule::Banner, ready, placement,
                                                      std::string());
        if (ready) {
            if (chosen) *chosen = &info;
            return true;
        }
    }
    return false;
}

void BannerController::ShowBanner(const std::string& placement, AdCallback callback)
{
    // An empty name keeps the placement of the previous request. The name is taken over before it
    // is known whether a banner will be shown.
    if (!placement.empty()) advertisingPlacement = placement;
    ShowBanner(std::move(callback));
}

void BannerController::ShowBanner(AdCallback callback)
{
    const bool wasShowing = isShowing;
    const Info* chosen = nullptr;
    // A banner that is already up is not checked again, so no availability calls go to the
    // tracker; the request is answered Success below.
    if (!wasShowing && !advertisingServiceInfos.empty() && IsBannerAvailable(advertisingPlacement, &chosen)) {
        // Kept for the show event. A request answered at once below is not recorded, so
        // it cannot take the place of one that still waits for its show event.
        RecordRequest(advertisingPlacement, std::move(callback));
        isShowing = true;
        // Holds a copy, not the pointer, because the info list can grow while the banner is up and
        // move its elements. It is set before the call so that a failed show reported from inside
        // can reset it.
        activeBannerServiceInfo_ = *chosen;
        activeBannerServiceInfo_->controlledElement->ShowBanner(advertisingPlacement);
        return;
    }
    if (callback) callback(wasShowing ? AdActionResultType::Success : AdActionResultType::NotAvailable);
}

// Hiding when no banner is up counts as done and answers Success.
void BannerController::HideBanner(AdCallback callback)
{
    if (isShowing) {
        if (!activeBannerServiceInfo_) {
            if (callback) callback(AdActionResultType::Error);
            CustomDebug::LogError("No active banner showing");
            return;
        }
        isShowing = false;
        // A reference of its own keeps the implementor usable after the stored info is reset. The
        // state is cleared first, so events raised during HideBanner find no active banner.
        auto implementor = activeBannerServiceInfo_->controlledElement;
        activeBannerServiceInfo_.reset();
        implementor->HideBanner();
    }
    if (callback) callback(AdActionResultType::Success);
}

void BannerController::AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module,
                                                   AdActionResultType result, int delay,
                                                   const std::string& errorDescription, const std::string& adIdentifier)
{
    // On Error the common part has answered the requester already (and forgotten it).
    OnShowCommon(service, module, result, delay, errorDescription, adIdentifier);
    if (result == AdActionResultType::Error) activeBannerServiceInfo_.reset();
    // On success the banner's requester is answered here, at the show event, since a banner may
    // stay up indefinitely. After an Error the slot is already empty and this does nothing.
    AnswerRequester(result);
}

// ---------------------------------------------------------------- cross promotion

bool CrossPromoController::IsInterstitialAvailable(const std::string&, const Info** chosen)
{
    // The daily data is refreshed before the implementors are asked. ShowInterstitial relies on
    // this too: it checks here first, so the show it then adds is counted on refreshed data.
    UpdateInterstitialDailyData();
    if (chosen) *chosen = nullptr;
    for (const Info& info : advertisingServiceInfos)
        if (info.controlledElement->IsInterstitialAvailable()) {
            if (chosen) *chosen = &info;
            return true;
        }
    return false;
}

void CrossPromoController::ShowInterstitial(const std::string& placement, AdCallback callback)
{
    if (!isShowing && !advertisingServiceInfos.empty()) {
        RecordRequest(placement, std::move(callback));
        const Info* chosen = nullptr;
        if (IsInterstitialAvailable(placement, &chosen)) {
            // Counted when the show is requested, before the implementor is called, so the count
            // does not depend on how the show ends. A request that finds nothing ready is not
            // counted.
            CrossPromoDailyCounter::AddShow();
            isShowing = true;
            chosen->controlledElement->ShowInterstitial();
            return;
        }
        AnswerRequester(AdActionResultType::NotAvailable);
        return;
    }
    if (callback) callback(AdActionResultType::NotAvailable);
}

void CrossPromoController::SetSubscriptionPopupActive(bool isActive)
{
    for (const Info& info : advertisingServiceInfos) info.controlledElement->SetIsSubscriptionPopupActive(isActive);
}

int CrossPromoController::CountInterstitialShownPerDay() { return CrossPromoDailyCounter::TimesShown(); }

// Gives -1 when no first show is stored.
int CrossPromoController::FirstInterstitialShownDataInSeconds()
{
    return Engine::PlayerPrefs::GetInt(CrossPromoDailyCounter::FirstShownKey, -1);
}

void CrossPromoController::UpdateInterstitialDailyData() { CrossPromoDailyCounter::Update(); }

void CrossPromoController::AdvertisingService_OnAdShow(IAdvertisingService* service, AdModule module,
                                                       AdActionResultType result, int delay,
                                                       const std::string& errorDescription,
                                                       const std::string& adIdentifier)
{
    OnShowCommon(service, module, result, delay, errorDescription, adIdentifier);
    // Runs for each show event whatever its result, after the shared handling has answered a
    // failed request and sent the signal.
    CrossPromoDailyCounter::OnShowReported();
}

} // namespace Modules::Advertising
