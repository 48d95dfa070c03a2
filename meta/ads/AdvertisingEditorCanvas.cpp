/*
 * Draws the simulated ads and turns input into closes. A show call makes its module the current
 * one, copies that module's hot keys, sets its bit in showingModules and brings up a view; the
 * caller's answer goes through the scheduler. Update then drives Step, which advances the timers,
 * rewrites the countdown label and looks for a hot key. The close button and the hot keys both end
 * in HideAdView, which clears the bit at once and schedules the announcement. The two full-screen
 * kinds share one view and one countdown; a banner has its own view and no timer.
 */
#include "meta/ads/AdvertisingEditorCanvas.h"

#include "engine/content/Serialization.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/ui/EventSystem.h"
#include "framework/common/CustomDebug.h"
#include "framework/scheduling/Scheduler.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Modules::Advertising {

using Corvel::CustomDebug;
using Corvel::Scheduling::Scheduler;
using Corvel::Scheduling::SchedulerTarget;

namespace {

constexpr const char* ShowAdIdentifier = "adIdentifier";

// The module of a full-screen view, for the label.
const char* FullScreenName(AdModule module) { return module == AdModule::Interstitial ? "Interstitial" : "RewardedVideo"; }

// The smallest whole number not below the seconds left; a duration the settings got wrong
// (not a number, beyond a int's range) still gives a number to show.
int WholeSecondsLeft(float remaining)
{
    // Written as a negated test so that not-a-number ends here too: `remaining <= 0` would be
    // false for it and let it through to the cast.
    if (!(remaining > 0.0f)) return 0;
    // Casting a float beyond int's range is undefined, so huge values and infinity stop at a round
    // number that still fits.
    if (remaining >= 2.0e9f) return 2000000000;
    // Rounds up: 4.2 seconds left shows 5, and 0 appears only when no time is left.
    return static_cast<int>(std::ceil(remaining));
}

} // namespace

// Acts only while the handle is dead, on first use or after the copy was destroyed. The template
// is checked for a T before it is copied, so an unusable resource leaves no stray object in the
// scene, and the next call tries again.
template <class T>
void AdvertisingEditorCanvas::ResourceSceneObject<T>::Instantiate()
{
    if (instance.IsAlive()) return;
    Engine::GameObject* source = this->Value();
    if (!source || !source->template GetComponent<T>()) return;
    Engine::GameObject* made = Engine::Instantiate(source);
    made->SetName(source->Name());
    instance = Engine::Handle<Engine::GameObject>(made);
}

// The header only declares Instantiate, so other files that call Instance() link because of this
// explicit instantiation. Another component type would need its own line here.
template class AdvertisingEditorCanvas::ResourceSceneObject<AdvertisingEditorCanvas>;

AdvertisingEditorCanvas::ResourceSceneObject<AdvertisingEditorCanvas>& AdvertisingEditorCanvas::CanvasTemplate()
{
    static ResourceSceneObject<AdvertisingEditorCanvas> canvasTemplate(CanvasResourcePath);
    return canvasTemplate;
}

// Belongs to the process and not to a canvas, so modules can connect before a canvas exists and
// stay connected when the copy is destroyed.
Engine::Signal<AdModule, AdActionResultType>& AdvertisingEditorCanvas::OnEditorAdHide()
{
    static Engine::Signal<AdModule, AdActionResultType> onEditorAdHide;
    return onEditorAdHide;
}

void AdvertisingEditorCanvas::Awake()
{
    if (Engine::GameObject* view = fullScreenAdView.Get()) view->SetActive(false);
    if (BannerView* banner = bannerView.Get()) banner->GetGameObject()->SetActive(false);
    if (!Engine::EventSystem::current)
        if (Engine::GameObject* events = eventSystemTemplate.Get()) {
            // The copy is a child of the canvas and goes away together with it.
            Engine::GameObject* made = Engine::Instantiate(events, GetTransform());
            made->SetActive(true);
        }
    if (Engine::CanvasScaler* scaler = canvasScaler.Get())
        scaler->referenceResolution = Engine::Vector2(static_cast<float>(Engine::Screen::Width()),
                                                      static_cast<float>(Engine::Screen::Height()));
}

void AdvertisingEditorCanvas::OnEnable()
{
    if (Engine::Button* button = closeButton.Get())
        closeListener = button->onClick.AddListener([this] { CloseButton_OnClick(); });
}

// Pairs with OnEnable. The handler captures this, and without the removal a disable followed by an
// enable would leave two handlers on the button.
void AdvertisingEditorCanvas::OnDisable()
{
    if (Engine::Button* button = closeButton.Get()) button->onClick.RemoveListener(closeListener);
    closeListener = 0;
}

void AdvertisingEditorCanvas::Update()
{
    // The clock is the one the last full-screen show chose; unscaled time keeps the countdown
    // running while the time scale is 0.
    Step(shouldTimersUseUnscaledDeltaTime ? Engine::Time::UnscaledDeltaTime() : Engine::Time::DeltaTime());
}

void AdvertisingEditorCanvas::Step(float deltaTime)
{
    interstitialCloseButtonTimer.CustomUpdate(deltaTime);
    timer.CustomUpdate(deltaTime);
    const int seconds = WholeSecondsLeft(timer.RemainingTime());
    if (seconds != shownTimerValue)
        if (Engine::Text* label = timerText.Get()) {
            // Sixteen characters hold the longest value, 2000000000 with its ten digits. to_chars
            // writes no terminating zero, hence the assign by range.
            char digits[16];
            const auto written = std::to_chars(digits, digits + sizeof digits, seconds);
            label->text.assign(digits, written.ptr);
            // Remembered only once the label was written, so while there is no label the next
            // frame tries again.
            shownTimerValue = seconds;
        }
    CheckHotKeys();
}

// Looks at the keys of the module shown last. The first key in its list that went down this frame
// decides the result, and the return keeps a second key of the same frame from closing again.
void AdvertisingEditorCanvas::CheckHotKeys()
{
    if (!IsShowing(currentModule)) return;
    const auto keys = moduleHotKeys.find(currentModule);
    if (keys == moduleHotKeys.end()) return;
    for (const AdCloseStatusHotKey& hotKey : keys->second)
        if (Engine::Input::GetKeyDown(hotKey.hotkey)) {
            // The close button keeps its handler: a later show can still be closed by it.
            HideAdView(currentModule, hotKey.closeResultType);
            ResetTimers();
            return;
        }
}

void AdvertisingEditorCanvas::ShowBanner(const std::string& placementName, const CustomBannerSettings& bannerSettings,
                                         ShowCallback showCallback)
{
    currentModule = AdModule::Banner;
    // A copy, so the keys stay as they were at the show even if the settings change while the
    // banner is up.
    moduleHotKeys[AdModule::Banner] = bannerSettings.hotKeys;
    showingModules |= static_cast<int>(AdModule::Banner);
    if (BannerView* banner = bannerView.Get()) banner->Show(bannerSettings, placementName);
    AnswerShowNextFrame(std::move(showCallback));
}

// The button is hidden first and comes back through its own timer. In the std::max below, 0.0f has
// to stay the first argument: max returns the first unless it is less than the second, so
// not-a-number gives 0, as -1 does, while 3 stays 3.
void AdvertisingEditorCanvas::ShowInterstitial(const std::string& placementName, const VideoSettings& videoSettings,
                                               const AdModuleSettings& moduleSettings, ShowCallback showCallback)
{
    ChangeCloseButtonActivity(false);
    ShowFullScreen(AdModule::Interstitial, placementName, videoSettings, moduleSettings);
    // A delay below 0 (or not a number) shows the button at once rather than never, which
    // would leave the ad without a way to close it.
    interstitialCloseButtonTimer.ResetTimer(std::max(0.0f, videoSettings.InterstitialCloseButtonDelay()),
                                            [this] { ChangeCloseButtonActivity(true); });
    AnswerShowNextFrame(std::move(showCallback));
}

void AdvertisingEditorCanvas::ShowRewardedVideo(const std::string& placementName, const VideoSettings& videoSettings,
                                                const AdModuleSettings& moduleSettings, ShowCallback showCallback)
{
    // Available from the start, so the user can leave early; such a close ends in Skip.
    ChangeCloseButtonActivity(true);
    ShowFullScreen(AdModule::RewardedVideo, placementName, videoSettings, moduleSettings);
    AnswerShowNextFrame(std::move(showCallback));
}

void AdvertisingEditorCanvas::ShowFullScreen(AdModule module, const std::string& placementName,
                                             const VideoSettings& videoSettings, const AdModuleSettings& moduleSettings)
{
    currentModule = module;
    moduleHotKeys[module] = moduleSettings.hotKeys;
    // The module's enum value doubles as its bit, which lets a banner and a full-screen ad be
    // marked as showing at the same time.
    showingModules |= static_cast<int>(module);
    shouldTimersUseUnscaledDeltaTime = videoSettings.ShouldUseUnscaledDeltaTime();
    // No callback: running out does not close the ad. The time left only feeds the label and
    // decides between Success and Skip on a click.
    timer.ResetTimer(videoSettings.FullScreenAdDuration(), nullptr);
    if (Engine::GameObject* view = fullScreenAdView.Get()) view->SetActive(true);
    if (Engine::Text* text = fullScreenAdText.Get()) text->text = FullScreenName(module);
    if (Engine::Text* text = placementText.Get()) text->text = placementName;
    // The label shows the full duration at once, not one frame late.
    shownTimerValue = -1;
    if (Engine::Text* label = timerText.Get()) {
        // WholeSecondsLeft never returns a negative number, so if the label is missing here the -1
        // above still forces a write in Step.
        shownTimerValue = WholeSecondsLeft(timer.RemainingTime());
        label->text = std::to_string(shownTimerValue);
    }
}

// Deferred so that the requester's own code has returned before the answer arrives. The simulated
// show always succeeds, with delay 0 and no error text.
void AdvertisingEditorCanvas::AnswerShowNextFrame(ShowCallback showCallback)
{
    if (!showCallback) return;
    Scheduler::Instance()->CallMethodWithDelay(
        SchedulerTarget(this),
        [callback = std::move(showCallback)] { callback(AdActionResultType::Success, 0, std::string(), ShowAdIdentifier); },
        0.0f, false);
}

// Does not ask whether the module is showing; the close button and the hot keys check that before
// they call.
void AdvertisingEditorCanvas::HideAdView(AdModule module, AdActionResultType result)
{
    switch (module) {
    case AdModule::RewardedVideo:
    case AdModule::Interstitial:
        if (Engine::GameObject* view = fullScreenAdView.Get()) view->SetActive(false);
        break;
    case AdModule::Banner:
        if (BannerView* banner = bannerView.Get()) banner->Hide();
        break;
    default: CustomDebug::LogError(UnknownHideMessage, this); return;
    }
    // Cleared now and not in the scheduled call, so another click or key press before the
    // announcement finds nothing to close. The lambda carries module and result by value and needs
    // nothing from the canvas.
    showingModules &= ~static_cast<int>(module);
    Scheduler::Instance()->CallMethodWithDelay(
        SchedulerTarget(this), [module, result] { OnEditorAdHide().Emit(module, result); }, 0.0f, false);
}

void AdvertisingEditorCanvas::ChangeCloseButtonActivity(bool isActive)
{
    if (Engine::Button* button = closeButton.Get()) button->GetGameObject()->SetActive(isActive);
}

void AdvertisingEditorCanvas::CloseButton_OnClick()
{
    // Once per show: a click after the close (the view may still be up for a frame) is
    // not a second close.
    if (!IsShowing(currentModule)) return;
    // The time left must be read before ResetTimers wipes it. With a 30 second ad, a click after
    // 10 seconds leaves 20 and gives Skip; a click after 31 gives Success.
    HideAdView(currentModule, timer.RemainingTime() <= 0.0f ? AdActionResultType::Success : AdActionResultType::Skip);
    ResetTimers();
}

// The null callbacks matter as much as the zeros: a pending close button delay from an ad closed
// early must not reveal the button during a later interstitial.
void AdvertisingEditorCanvas::ResetTimers()
{
    timer.ResetTimer(0.0f, nullptr);
    interstitialCloseButtonTimer.ResetTimer(0.0f, nullptr);
}

BRIM_COMPONENT(AdvertisingEditorCanvas, "Modules.Advertising")

} // namespace Modules::Advertising
