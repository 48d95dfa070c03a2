/*
 * Simulates an ad service whose modules load, show and hide without a network. Each module runs a
 * cycle: a scheduled load reports success and makes it available, a successful show uses that
 * availability up, and the canvas's close announcement reports the hide and schedules the next
 * load. Show requests go to the shared canvas, which answers through a callback the module
 * supplies. The service builds its modules from the settings and starts them on the main thread,
 * whichever thread its own start runs on.
 */
#include "meta/ads/AdvertisingEditorService.h"

#include "engine/content/Serialization.h"
#include "engine/threading/MainThread.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"

#include <atomic>

namespace Modules::Advertising {

using Corvel::CustomDebug;
using Corvel::Scheduling::Scheduler;
using Corvel::Scheduling::SchedulerTarget;

namespace {

constexpr const char* HideAdIdentifier = "adIdentifier";

// Starts as false, so the simulator counts as unsupported until SetSupportedByCurrentPlatform
// turns it on. Atomic, so it can be read and set from different threads.
std::atomic<bool>& SupportedFlag()
{
    static std::atomic<bool> supported{false};
    return supported;
}

} // namespace

// ---------------------------------------------------------------- modules

template <class Base>
AdvertisingEditorModule<Base>::AdvertisingEditorModule(EditorAdvertisingServiceImplementor* service,
                                                       std::shared_ptr<AdvertisingEditorSettings> settings)
    : Base(service), service(service), settings(std::move(settings))
{
    // Captures plain this, because no shared pointer owns the module yet while its constructor
    // runs and a weak reference would be empty. The destructor's Disconnect is what keeps this
    // pointer from dangling in the event.
    hideToken = AdvertisingEditorCanvas::OnEditorAdHide().Connect(
        [this](AdModule module, AdActionResultType result) { Canvas_OnEditorAdHide(module, result); });
}

template <class Base>
AdvertisingEditorModule<Base>::~AdvertisingEditorModule()
{
    // The service lives for the process in the game; a shorter-lived one (a test) must not
    // leave its modules in the process-wide event.
    AdvertisingEditorCanvas::OnEditorAdHide().Disconnect(hideToken);
}

template <class Base>
void AdvertisingEditorModule<Base>::Initialize()
{
    // Starts the first load; the later ones follow a hide and use reloadDelay.
    ScheduleLoad(ModuleSettings().firstLoadDelay);
}

template <class Base>
void AdvertisingEditorModule<Base>::ScheduleLoad(int delay)
{
    // On game time: at a time scale of 0 nothing loads. The module is watched, so a load
    // never reaches one that is gone.
    std::weak_ptr<Engine::Object> self = this->weak_from_this();
    // The configured delay is used twice, as the waiting time and as the load time in the report:
    // with 5 the scheduler waits 5 and the response carries 5. The cast back from Engine::Object
    // holds because the weak reference was taken from this very module.
    Scheduler::Instance()->CallMethodWithDelay(
        SchedulerTarget(self.lock()),
        [self, delay] {
            if (auto alive = self.lock())
                static_cast<AdvertisingEditorModule*>(alive.get())
                    ->Invoke_OnAdRespond(delay, AdActionResultType::Success, std::string(), std::string());
        },
        static_cast<float>(delay), false);
}

template <class Base>
void AdvertisingEditorModule<Base>::Invoke_OnAdRespond(int delay, AdActionResultType responseResultType,
                                                       const std::string& errorDescription, const std::string& adIdentifier)
{
    // Set before the base class passes the event on, so a listener that asks for availability at
    // once finds the ad ready. A failed response leaves the flag as it was.
    if (responseResultType == AdActionResultType::Success) isAvailable = true;
    Base::Invoke_OnAdRespond(delay, responseResultType, errorDescription, adIdentifier);
}

template <class Base>
void AdvertisingEditorModule<Base>::Invoke_OnAdShow(AdActionResultType responseResultType, int delay,
                                                    const std::string& errorDescription, const std::string& adIdentifier)
{
    // A shown ad is used up until the next load. A failed show, such as one without a canvas,
    // keeps the ad available for another request.
    if (responseResultType == AdActionResultType::Success) isAvailable = false;
    Base::Invoke_OnAdShow(responseResultType, delay, errorDescription, adIdentifier);
}

template <class Base>
void AdvertisingEditorModule<Base>::Canvas_OnEditorAdHide(AdModule module, AdActionResultType result)
{
    // All simulated modules listen to the same event, so each takes only its own kind. When an
    // interstitial closes with Skip, the interstitial module reports Skip and reloads, while the
    // banner and rewarded modules return here.
    if (module != this->GetAdModule()) return;
    this->Invoke_OnAdHide(result, std::string(), HideAdIdentifier);
    ScheduleLoad(ModuleSettings().reloadDelay);
}

// The answer comes after the show call has returned, when the module may already be gone; the weak
// reference then turns it into nothing.
template <class Base>
AdvertisingEditorCanvas::ShowCallback AdvertisingEditorModule<Base>::ShowAnswer()
{
    std::weak_ptr<Engine::Object> self = this->weak_from_this();
    return [self](AdActionResultType result, int delay, const std::string& error, const std::string& adIdentifier) {
        if (auto alive = self.lock())
            static_cast<AdvertisingEditorModule*>(alive.get())->Invoke_OnAdShow(result, delay, error, adIdentifier);
    };
}

// Returns the canvas to show on, or null once a failure has been logged and an Error answer
// scheduled. A caller that gets null must simply stop: answering as well would report the same
// show twice.
template <class Base>
AdvertisingEditorCanvas* AdvertisingEditorModule<Base>::CanvasForShow()
{
    auto& canvasTemplate = AdvertisingEditorCanvas::CanvasTemplate();
    if (AdvertisingEditorCanvas* canvas = canvasTemplate.Instance()) return canvas;
    const std::string message = "[AdvertisingEditorCanvas] The resource '" + canvasTemplate.path +
                                "' is missing or holds no AdvertisingEditorCanvas: no ad can be shown";
    CustomDebug::LogError(message);
    // Next frame, as a show's answer always comes: the manager has marked the show begun.
    std::weak_ptr<Engine::Object> self = this->weak_from_this();
    Scheduler::Instance()->CallMethodWithDelay(
        SchedulerTarget(self.lock()),
        [self, message] {
            if (auto alive = self.lock())
                static_cast<AdvertisingEditorModule*>(alive.get())
                    ->Invoke_OnAdShow(AdActionResultType::Error, 0, message, HideAdIdentifier);
        },
        0.0f, false);
    return nullptr;
}

// The template's member functions are defined in this file, so the three kinds are instantiated
// here for the others to link against. A new kind of simulated module needs a line of its own.
template class AdvertisingEditorModule<BannerModuleImplementor>;
template class AdvertisingEditorModule<InterstitialModuleImplementor>;
template class AdvertisingEditorModule<RewardedVideoModuleImplementor>;

void AdvertisingEditorBannerModuleImplementor::ShowBanner(const std::string& placementName)
{
    if (AdvertisingEditorCanvas* canvas = CanvasForShow())
        canvas->ShowBanner(placementName, settings->customBannerSettings, ShowAnswer());
}

// Asks the template directly, because CanvasForShow would schedule a failed show answer although
// no show was requested. If the old copy was destroyed a new one is made, so the hide is still
// announced, and the module then reloads.
void AdvertisingEditorBannerModuleImplementor::HideBanner()
{
    if (AdvertisingEditorCanvas* canvas = AdvertisingEditorCanvas::CanvasTemplate().Instance())
        canvas->HideAdView(AdModule::Banner, AdActionResultType::Success);
}

// The video settings are common to both full-screen kinds; the hot keys come from the
// interstitial's own module settings.
void AdvertisingEditorInterstitialModuleImplementor::ShowInterstitial(const std::string& placementName)
{
    if (AdvertisingEditorCanvas* canvas = CanvasForShow())
        canvas->ShowInterstitial(placementName, settings->videoSettings, settings->interstitialModuleSettings,
                                 ShowAnswer());
}

// Differs from the interstitial in the module settings and in the canvas call, which offers the
// close button from the start.
void AdvertisingEditorRewardedVideoModuleImplementor::ShowVideo(const std::string& placementName)
{
    if (AdvertisingEditorCanvas* canvas = CanvasForShow())
        canvas->ShowRewardedVideo(placementName, settings->videoSettings, settings->rewardedVideoModuleSettings,
                                  ShowAnswer());
}

// ---------------------------------------------------------------- service

bool EditorAdvertisingServiceImplementor::SupportedByCurrentPlatform() { return SupportedFlag().load(); }
void EditorAdvertisingServiceImplementor::SetSupportedByCurrentPlatform(bool value) { SupportedFlag().store(value); }

// Null settings fall back to the shared instance, so the loop below and the modules always work
// from one settings object. The modules are created here but load nothing until Initialize.
EditorAdvertisingServiceImplementor::EditorAdvertisingServiceImplementor(std::shared_ptr<AdvertisingEditorSettings> settings)
    : advertisingEditorSettings(std::move(settings))
{
    if (!advertisingEditorSettings) advertisingEditorSettings = AdvertisingEditorSettings::Instance();
    for (AdModule module : advertisingEditorSettings->SupportedModules()) {
        switch (module) {
        case AdModule::RewardedVideo:
            // The module gets a plain pointer back to this service, so owning its modules does not
            // create a cycle that keeps the service alive.
            supportedAdsModules.push_back(
                std::make_shared<AdvertisingEditorRewardedVideoModuleImplementor>(this, advertisingEditorSettings));
            break;
        case AdModule::Banner:
            supportedAdsModules.push_back(
                std::make_shared<AdvertisingEditorBannerModuleImplementor>(this, advertisingEditorSettings));
            break;
        case AdModule::Interstitial:
            supportedAdsModules.push_back(
                std::make_shared<AdvertisingEditorInterstitialModuleImplementor>(this, advertisingEditorSettings));
            break;
        // A kind the simulator has no module for is passed over without an error.
        default: break;
        }
    }
}

void EditorAdvertisingServiceImplementor::Initialize()
{
    // The start runs on a worker; the modules' first loads go on the game's scheduler,
    // which only the main thread may touch. Posted before the report, so they are queued
    // ahead of the start's completion that the report hands to the main thread.
    auto startModules = [modules = supportedAdsModules] {
        // The closure holds its own copy of the list, so the modules stay alive until a posted
        // start has run. A module that does not implement IAdsInitializer is skipped.
        for (const auto& module : modules)
            if (auto* initializer = dynamic_cast<IAdsInitializer*>(module.get())) initializer->Initialize();
    };
    // Asked once and kept, so exactly one of the two branches around the report starts the
    // modules; a start in both would schedule the first loads twice.
    const bool onMainThread = Engine::MainThread::IsMainThread();
    if (!onMainThread) Engine::MainThread::Post(startModules);
    // There is nothing here that can fail, so the report is always Success. On the main thread it
    // goes out before the modules start, so listeners have handled it by the time the first loads
    // are scheduled.
    onServiceInitialized.Emit(this, General::InitializationStatus::Success);
    if (onMainThread) startModules();
}

BRIM_TYPE(EditorAdvertisingServiceImplementor, "Modules.Advertising")

} // namespace Modules::Advertising
