/*
 * Routes ad requests to the controller for their kind and turns the controllers' results into the
 * manager's own signals. A show request hides the banner before a full-screen ad, while a banner
 * request records that a banner is wanted and goes through UpdateBanner. That method is where
 * want, full-screen state and placement answer meet, so lock changes run it again. Controller
 * signals arrive through handlers joined by ConnectControllers and leave with the module and,
 * except for clicks, the result. Started services are kept apart in a map under its own mutex,
 * because their reports may come from other threads.
 */
#include "meta/ads/BaseAdvertisingManager.h"

#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace Modules::Advertising {

using Corvel::CustomDebug;

// Connects nothing: until ConnectControllers has run, controller results do not reach this
// manager's signals.
BaseAdvertisingManager::BaseAdvertisingManager() = default;
BaseAdvertisingManager::~BaseAdvertisingManager() = default;

// Turns a type's mangled name into dotted form, so A::B::C becomes A.B.C. When demangling fails,
// the raw name is used instead.
std::string BaseAdvertisingManager::ClassName(const std::type_info& type)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free, after the copy
    // into name; on failure the pointer is null and free does nothing.
    std::free(demangled);
    // Written as the system's class names are: dots between the namespaces.
    for (std::size_t at = name.find("::"); at != std::string::npos; at = name.find("::", at + 1)) name.replace(at, 2, ".");
    return name;
}

void BaseAdvertisingManager::LogEmptyService(const std::string& className)
{
    CustomDebug::LogError("Service with type " + className + " is empty");
}

void BaseAdvertisingManager::LogNotImplemented(AdModule module)
{
    CustomDebug::LogError(Advertising::ToString(module) + " is not implemented!");
}

// The lambdas capture this and call virtual handlers, so a derived class's override receives the
// events. Mind the argument order: a respond carries the delay before the result, a show the
// result before the delay.
void BaseAdvertisingManager::ConnectControllers()
{
    auto respond = [this](AdModule m, int delay, AdActionResultType r, const std::string& e, const std::string& id) {
        Controller_OnAdRespond(m, delay, r, e, id);
    };
    auto show = [this](AdModule m, AdActionResultType r, int delay, const std::string& e, const std::string& id,
                       const std::string& placement) { Controller_OnAdShow(m, r, delay, e, id, placement); };
    auto hide = [this](AdModule m, AdActionResultType r, const std::string& e, const std::string& id) {
        Controller_OnAdHide(m, r, e, id);
    };
    auto click = [this](AdModule m, const std::string& id, const std::string& placement) {
        Controller_OnAdClick(m, id, placement);
    };
    auto connect = [&](auto& controller) {
        controller.OnAdRespond().Connect(respond);
        controller.OnAdShow().Connect(show);
        controller.OnAdHide().Connect(hide);
        controller.OnAdClick().Connect(click);
    };
    connect(interstitialController);
    connect(bannerController);
    connect(rewardedVideoController);
    connect(crossPromoController);
}

bool BaseAdvertisingManager::IsFullScreenAdShowing() const
{
    return interstitialController.IsShowing() || rewardedVideoController.IsShowing() || crossPromoController.IsShowing();
}

// The module is checked first, so an unsupported kind is logged even while a full-screen ad shows.
// The full-screen test comes before the placement lookup, which may add an entry for an unknown
// name.
bool BaseAdvertisingManager::IsAdModuleByPlacementAvailable(AdModule module, const std::string& placementName)
{
    if (module != AdModule::RewardedVideo && module != AdModule::Interstitial && module != AdModule::Banner) {
        LogNotImplemented(module);
        return false;
    }
    if (IsFullScreenAdShowing()) return false;
    return adPlacementsController.IsAdModuleByPlacementAvailable(module, placementName);
}

void BaseAdvertisingManager::TryShowAdByModule(AdModule module, const std::string& adShowingPlacement, AdCallback callback)
{
    ShowAdByModule(module, adShowingPlacement, std::move(callback));
}

bool BaseAdvertisingManager::ShowAdByModule(AdModule module, const std::string& placement, AdCallback callback)
{
    switch (module) {
    case AdModule::RewardedVideo: {
        bannerController.HideBanner(nullptr);
        // The flag is read before and after the call, so true means this request began the show.
        // If an ad of this kind was already showing, the answer is false.
        const bool was = rewardedVideoController.IsShowing();
        rewardedVideoController.ShowVideo(placement, std::move(callback));
        return !was && rewardedVideoController.IsShowing();
    }
    case AdModule::Interstitial: {
        bannerController.HideBanner(nullptr);
        const bool was = interstitialController.IsShowing();
        interstitialController.ShowInterstitial(placement, std::move(callback));
        return !was && interstitialController.IsShowing();
    }
    case AdModule::Banner:
        // Both the want and the placement are stored before the update: UpdateBanner tests the
        // flag, and later lock changes reuse the placement. The return is false even if the banner
        // appears, since only full-screen shows count.
        isNeedShowBanner = true;
        bannerController.SetAdvertisingPlacement(placement);
        UpdateBanner(placement, std::move(callback));
        return false;
    default:
        LogNotImplemented(module);
        // Every request hears one answer: a kind the manager has no controller for is not available.
        if (callback) callback(AdActionResultType::NotAvailable);
        return false;
    }
}

// Hiding here leaves isNeedShowBanner set, so a banner refused during a full-screen ad or a lock
// can return on a later update.
void BaseAdvertisingManager::UpdateBanner(const std::string& placement, AdCallback callback)
{
    if (isNeedShowBanner && IsAdModuleByPlacementAvailable(AdModule::Banner, placement)) {
        bannerController.ShowBanner(placement, std::move(callback));
        return;
    }
    // The hide gets no callback, so the caller hears one answer, NotAvailable, and not the hide's
    // result as well.
    bannerController.HideBanner(nullptr);
    if (callback) callback(AdActionResultType::NotAvailable);
}

void BaseAdvertisingManager::TryHideAdByModule(AdModule module, AdCallback callback)
{
    switch (module) {
    case AdModule::Banner:
        // Cleared so that a later lock or unlock, which runs UpdateBanner, does not bring the
        // banner back.
        isNeedShowBanner = false;
        bannerController.HideBanner(std::move(callback));
        return;
    case AdModule::RewardedVideo: rewardedVideoController.HideRewardedVideo(std::move(callback)); return;
    case AdModule::Interstitial: interstitialController.HideInterstitial(std::move(callback)); return;
    default: LogNotImplemented(module); return;
    }
}

// Uses find because operator[] would silently create a list for a module that has none.
std::vector<std::string>& BaseAdvertisingManager::LockList(AdModule module)
{
    const auto found = lockAdReasons.find(module);
    if (found == lockAdReasons.end())
        throw Engine::KeyNotFoundException("The given key '" + Advertising::ToString(module) + "' was not present in the dictionary.");
    return found->second;
}

void BaseAdvertisingManager::LockAd(AdModule adModule, const std::string& reason)
{
    LockList(adModule).push_back(reason);
    if (adModule == AdModule::Banner) UpdateBanner();
}

// Removes the first match only: after two locks with "menu", one unlock leaves the module locked.
// An unknown reason removes nothing, yet the banner is still updated.
void BaseAdvertisingManager::UnlockAd(AdModule adModule, const std::string& reason)
{
    auto& list = LockList(adModule);
    const auto found = std::find(list.begin(), list.end(), reason);
    if (found != list.end()) list.erase(found);
    if (adModule == AdModule::Banner) UpdateBanner();
}

// Unlike LockList, a module without a list counts as unlocked and nothing is thrown.
bool BaseAdvertisingManager::HasLockReasons(AdModule module) const
{
    const auto found = lockAdReasons.find(module);
    return found != lockAdReasons.end() && !found->second.empty();
}

bool BaseAdvertisingManager::IsAdServiceAvailable(AdModule module, const std::string& placement)
{
    switch (module) {
    case AdModule::Interstitial: return interstitialController.IsInterstitialAvailable();
    case AdModule::RewardedVideo: return rewardedVideoController.IsRewardedVideoAvailable();
    case AdModule::Banner: return bannerController.IsBannerAvailable(placement);
    default: return false;
    }
}

bool BaseAdvertisingManager::IsCrossPromoServiceAvailable(const std::string& placement)
{
    return crossPromoController.IsInterstitialAvailable(placement);
}

// Cross-promotion has no lock list of its own, so it obeys the Interstitial locks.
// IsCrossPromoServiceAvailable asks the controller alone, without these two conditions.
bool BaseAdvertisingManager::IsCrossPromoInterstitialAvailable(const std::string& placement)
{
    return !IsFullScreenAdShowing() && !HasLockReasons(AdModule::Interstitial) &&
           crossPromoController.IsInterstitialAvailable(placement);
}

void BaseAdvertisingManager::FillPreDefinedAvailabilityParameters()
{
    availabilityParametersLib.Add(PreDefinedAdAvailabilityParameters::Base(*this));
}

void BaseAdvertisingManager::FillPreDefinedPlacements()
{
    PreDefinedAdPlacements::FillBase(availabilityParametersLib, adPlacementsController);
}

// The error text and identifier stop here, as listeners get only module and result; an override
// that needs them must read them at this level.
void BaseAdvertisingManager::Controller_OnAdHide(AdModule module, AdActionResultType result, const std::string&,
                                                 const std::string&)
{
    onAdHide_.Emit(module, result);
}

void BaseAdvertisingManager::Controller_OnAdRespond(AdModule module, int, AdActionResultType result, const std::string&,
                                                    const std::string&)
{
    onAdRespond_.Emit(module, result);
}

void BaseAdvertisingManager::Controller_OnAdShow(AdModule module, AdActionResultType result, int, const std::string&,
                                                 const std::string&, const std::string&)
{
    onAdShow_.Emit(module, result);
}

void BaseAdvertisingManager::Controller_OnAdClick(AdModule module, const std::string&, const std::string&)
{
    onAdClick_.Emit(module);
}

// Services that are not ad services, and null, fail the cast and are ignored. The key is the
// object's dynamic class, so GetService finds a service by its exact class and not by a base. The
// lock covers lookup and change together.
void BaseAdvertisingManager::AvailableServices_OnCollectionChanged(General::ServicesCollectionChange change,
                                                                   const std::shared_ptr<General::IInitializable>& service)
{
    auto advertising = std::dynamic_pointer_cast<IAdvertisingService>(service);
    if (!advertising) return;
    const std::type_index type(typeid(*advertising));
    std::lock_guard lock(servicesLock_);
    const auto found = availableAdvertisingServices_.find(type);
    if (change == General::ServicesCollectionChange::Remove) {
        // Only that very service: a second one of its class never got in.
        if (found != availableAdvertisingServices_.end() && found->second.service == advertising)
            availableAdvertisingServices_.erase(found);
        return;
    }
    if (found != availableAdvertisingServices_.end()) {
        // A repeated report of the same instance is harmless and changes nothing; only a different
        // instance of the class is refused.
        if (found->second.service == advertising) return;
        // One started service per class: the services are looked up by it.
        throw Engine::ArgumentException(std::string(General::EventParameters::DuplicateKeyMessage) + found->second.className);
    }
    availableAdvertisingServices_.emplace(type, StartedService{advertising, ClassName(typeid(*advertising))});
}

} // namespace Modules::Advertising
