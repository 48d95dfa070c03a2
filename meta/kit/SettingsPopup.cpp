/*
 * Drives the popup between its buttons, the services and the host's callbacks. Awake paints the
 * switches from the stored values; OnEnable connects the buttons and keeps the listener ids that
 * OnDisable needs to disconnect them. A switch click reads the stored value, flips it and hands it
 * to the setter, which repaints, stores and then announces it. Initialize decides which optional
 * buttons show, and the settings it keeps also receive the results and the hide, so a host calls
 * it before OnShow.
 */
#include "meta/kit/SettingsPopup.h"

#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "engine/tween/Tweens.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/events/EventAggregator.h"
#include "framework/startup/Services.h"
#include "meta/kit/SettingsEvents.h"

#include <algorithm>
#include <cctype>

namespace Modules::Quillon {

using namespace Engine;
using Corvel::CustomDebug;
using General::Services;

namespace {

// Reads reachability only. A request can still fail on a reachable network, so the callers handle
// that outcome separately.
bool IsOffline() { return Application::InternetReachability() == NetworkReachability::NotReachable; }

// Keeps the pair exclusive: true activates the first object and deactivates the second, false does
// the reverse. Either handle may be empty, and the other object is still updated.
void ShowSwitch(const Handle<GameObject>& enabledObject, const Handle<GameObject>& disabledObject, bool value)
{
    if (GameObject* on = enabledObject.Get()) on->SetActive(value);
    if (GameObject* off = disabledObject.Get()) off->SetActive(!value);
}

// Searches lowered copies, byte by byte, and leaves the arguments untouched. "com.game.NoAds"
// becomes "com.game.noads", where "noads" is found at index 9. An empty part matches any text.
bool ContainsIgnoringCase(const std::string& text, const std::string& part)
{
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can become.
    auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string a(text.size(), '\0'), b(part.size(), '\0');
    std::transform(text.begin(), text.end(), a.begin(), lower);
    std::transform(part.begin(), part.end(), b.begin(), lower);
    return a.find(b) != std::string::npos;
}

} // namespace

// The switch has no default case, so a compiler can warn when a new enumerator lacks its text.
// "Unknown" is left for values outside the enumeration.
const char* ToString(SettingsPopupBase::ResultTypes result)
{
    switch (result) {
    case SettingsPopupBase::ResultTypes::None: return "None";
    case SettingsPopupBase::ResultTypes::PurchasesRestoredSuccessfully: return "PurchasesRestoredSuccessfully";
    case SettingsPopupBase::ResultTypes::NoInternet: return "NoInternet";
    case SettingsPopupBase::ResultTypes::CannotReceiveTermsAndPolicyURL: return "CannotReceiveTermsAndPolicyURL";
    case SettingsPopupBase::ResultTypes::CannotConnectToApplicationStore: return "CannotConnectToApplicationStore";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- ButtonWithRoot

void SettingsPopupBase::ButtonWithRoot::CheckBothOrNeither() const
{
    // Two empty or two filled handles compare equal and pass; one of each differs and throws.
    if (button.IsEmpty() != root.IsEmpty()) throw InvalidOperationException(HalfSetMessage);
}

// Returns 0 when there is no button, the same value an unused slot in Listeners holds.
UiListenerId SettingsPopupBase::ButtonWithRoot::AddListenerIfSet(std::function<void()> listener) const
{
    CheckBothOrNeither();
    if (Engine::Button* b = button.Get()) return b->onClick.AddListener(std::move(listener));
    return 0;
}

void SettingsPopupBase::ButtonWithRoot::RemoveListenerIfSet(UiListenerId listener) const
{
    CheckBothOrNeither();
    if (Engine::Button* b = button.Get()) b->onClick.RemoveListener(listener);
}

// Switches the root and not the button itself, so everything placed under the root appears and
// disappears with it.
void SettingsPopupBase::ButtonWithRoot::SetActiveIfSet(bool isActive) const
{
    CheckBothOrNeither();
    if (GameObject* r = root.Get()) r->SetActive(isActive);
}

// ---------------------------------------------------------------- switches

std::shared_ptr<General::IStatisticsManager> SettingsPopupBase::StatisticsService()
{
    // A failed lookup is not remembered: while the member is null, each call asks the registry
    // again, so a service registered later is still picked up.
    if (!statisticsService) statisticsService = Services::StatisticsManager();
    return statisticsService;
}

std::shared_ptr<General::ISoundManager> SettingsPopupBase::SoundManager()
{
    // Same lazy lookup as StatisticsService: retried while null, then kept for the life of the
    // popup.
    if (!soundManager) soundManager = Services::SoundManager();
    return soundManager;
}

bool SettingsPopupBase::IsVibrationEnabled()
{
    auto statistics = StatisticsService();
    return statistics ? statistics->IsVibrationEnabled() : true;
}

void SettingsPopupBase::SetIsVibrationEnabled(bool value)
{
    // The value is stored before the event goes out, so a listener that reads the switch back from
    // the statistics service gets the new value. Nothing compares old and new: setting the same
    // value again stores and dispatches again.
    ShowSwitch(enabledVibrationObject, disabledVibrationObject, value);
    if (auto statistics = StatisticsService()) statistics->SetIsVibrationEnabled(value);
    VibrationValueChanged changed;
    changed.isOn = value;
    Corvel::Ioc::EventDispatcher::Dispatch(changed);
}

bool SettingsPopupBase::IsMusicEnabled()
{
    auto statistics = StatisticsService();
    return statistics ? statistics->IsMusicEnabled() : true;
}

void SettingsPopupBase::SetIsMusicEnabled(bool value)
{
    ShowSwitch(enabledMusicObject, disabledMusicObject, value);
    if (auto statistics = StatisticsService()) statistics->SetIsMusicEnabled(value);
    // The sound manager is updated before the dispatch too, so listeners run when the music has
    // already been switched.
    if (auto sound = SoundManager()) sound->SetIsMusicEnabled(value);
    MusicValueChanged changed;
    changed.isOn = value;
    Corvel::Ioc::EventDispatcher::Dispatch(changed);
}

bool SettingsPopupBase::IsSoundEnabled()
{
    auto statistics = StatisticsService();
    return statistics ? statistics->IsSoundEnabled() : true;
}

void SettingsPopupBase::SetIsSoundEnabled(bool value)
{
    ShowSwitch(enabledSoundObject, disabledSoundObject, value);
    if (auto statistics = StatisticsService()) statistics->SetIsSoundEnabled(value);
    // Follows the same order as the music switch: look, store, sound manager, event.
    if (auto sound = SoundManager()) sound->SetIsSoundEnabled(value);
    SoundValueChanged changed;
    changed.isOn = value;
    Corvel::Ioc::EventDispatcher::Dispatch(changed);
}

// The clicks flip the value the getter returns, not what the objects on screen show. Getter and
// setter are virtual, so a derived popup's overrides take effect here.
void SettingsPopupBase::VibrationButton_OnClick() { SetIsVibrationEnabled(!IsVibrationEnabled()); }
void SettingsPopupBase::MusicButton_OnClick() { SetIsMusicEnabled(!IsMusicEnabled()); }
void SettingsPopupBase::SoundButton_OnClick() { SetIsSoundEnabled(!IsSoundEnabled()); }

// ---------------------------------------------------------------- lifecycle

void SettingsPopupBase::Awake()
{
    // Paints the switches directly instead of calling the setters, so opening the popup stores
    // nothing and dispatches no events.
    ShowSwitch(enabledVibrationObject, disabledVibrationObject, IsVibrationEnabled());
    ShowSwitch(enabledMusicObject, disabledMusicObject, IsMusicEnabled());
    ShowSwitch(enabledSoundObject, disabledSoundObject, IsSoundEnabled());
}

void SettingsPopupBase::OnEnable()
{
    // The listeners capture a bare this, so each one must be removed in OnDisable; otherwise a
    // button that outlives the popup would call into a destroyed object.
    if (Engine::Button* b = closeButton.Get()) listeners_.close = b->onClick.AddListener([this] { CloseButton_OnClick(); });
    // A half-set optional button throws here, before the buttons after it are connected.
    listeners_.restore = restorePurchasesButton.AddListenerIfSet([this] { RestorePurchasesButton_OnClick(); });
    listeners_.privacy = privacyButton.AddListenerIfSet([this] { PrivacyButton_OnClick(); });
    listeners_.removeAds = removeAdsButton.AddListenerIfSet([this] { RemoveAdsButton_OnClick(); });
    if (Engine::Button* b = vibrationButton.Get())
        listeners_.vibration = b->onClick.AddListener([this] { VibrationButton_OnClick(); });
    if (Engine::Button* b = musicButton.Get()) listeners_.music = b->onClick.AddListener([this] { MusicButton_OnClick(); });
    if (Engine::Button* b = soundButton.Get()) listeners_.sound = b->onClick.AddListener([this] { SoundButton_OnClick(); });
}

void SettingsPopupBase::OnDisable()
{
    // Mirrors OnEnable button by button; a listener added there needs its removal here.
    if (Engine::Button* b = closeButton.Get()) b->onClick.RemoveListener(listeners_.close);
    restorePurchasesButton.RemoveListenerIfSet(listeners_.restore);
    privacyButton.RemoveListenerIfSet(listeners_.privacy);
    removeAdsButton.RemoveListenerIfSet(listeners_.removeAds);
    if (Engine::Button* b = vibrationButton.Get()) b->onClick.RemoveListener(listeners_.vibration);
    if (Engine::Button* b = musicButton.Get()) b->onClick.RemoveListener(listeners_.music);
    if (Engine::Button* b = soundButton.Get()) b->onClick.RemoveListener(listeners_.sound);
    // Forgets the removed ids, so a later OnDisable cannot use them for listeners of an earlier
    // enable.
    listeners_ = {};
    Tweens::Kill(this, false);
}

void SettingsPopupBase::Initialize(std::shared_ptr<ISettingsPopupSettings> settings)
{
    // The argument is moved from here, so everything below reads the member.
    settingsPopupSettings = std::move(settings);
    // Each answer is asked for once and kept in a local, so the button and the shared root below
    // act on the same value.
    const bool canRestore = settingsPopupSettings ? settingsPopupSettings->CanRestorePurchases() : true;
    restorePurchasesButton.SetActiveIfSet(canRestore);
    const bool privacy = settingsPopupSettings ? settingsPopupSettings->IsPrivacyPolicyAvailable() : true;
    privacyButton.SetActiveIfSet(privacy);
    const bool removeAds = settingsPopupSettings ? settingsPopupSettings->CanRemoveAds() : true;
    removeAdsButton.SetActiveIfSet(removeAds);
    // One allowed button is enough to keep the shared root: with restore false, privacy true and
    // remove ads false it stays active. Only three false answers hide it.
    if (GameObject* root = optionalButtonsRoot.Get()) root->SetActive(canRestore || privacy || removeAds);
}

void SettingsPopupBase::OnShow()
{
    if (Animator* a = animator.Get()) {
        // Clears the opposite trigger first, so a hide that the animator has not consumed yet
        // cannot play after this show.
        a->ResetTrigger(Hide);
        a->SetTrigger(Show);
    }
}

void SettingsPopupBase::OnHide()
{
    if (Animator* a = animator.Get()) {
        a->ResetTrigger(Show);
        a->SetTrigger(Hide);
    }
    // Runs right after the trigger is set, without waiting for the animation to finish. The first
    // call fetches the host's function and the second pair of parentheses invokes it.
    if (settingsPopupSettings && settingsPopupSettings->OnHide()) settingsPopupSettings->OnHide()();
    else CustomDebug::LogWarning("[SettingsPopup] No OnHide callback is set; the hide is not reported");
}

// Goes through the virtual OnHide, so a derived popup's own hide also serves the close button.
void SettingsPopupBase::CloseButton_OnClick() { OnHide(); }

void SettingsPopupBase::ReportResult(ResultTypes result)
{
    if (settingsPopupSettings && settingsPopupSettings->OnResultType()) settingsPopupSettings->OnResultType()(result);
    else
        CustomDebug::LogWarning(std::string("[SettingsPopup] No OnResultType callback is set; ") + Quillon::ToString(result) +
                                " is not reported");
}

// ---------------------------------------------------------------- optional buttons

void SettingsPopupBase::RestorePurchasesButton_OnClick()
{
    // Checked before the store, so an offline click reports NoInternet even when no store is
    // registered.
    if (IsOffline()) {
        ReportResult(ResultTypes::NoInternet);
        return;
    }
    auto store = Services::StoreManager();
    if (!store) {
        CustomDebug::LogWarning("[SettingsPopup] No store is registered; nothing to restore from");
        ReportResult(ResultTypes::CannotConnectToApplicationStore);
        return;
    }
    // The popup may be gone when the store answers.
    Handle<SettingsPopupBase> self(this);
    // The lambda holds a handle instead of this and gives up if the popup is gone. A null result
    // counts as a failure, like one that did not succeed.
    store->RestorePurchases([self](const General::IStoreManager::RestorePurchasesResultPtr& result) {
        SettingsPopupBase* popup = self.Get();
        if (!popup) return;
        popup->ReportResult(result && result->IsSucceeded() ? ResultTypes::PurchasesRestoredSuccessfully
                                                            : ResultTypes::CannotConnectToApplicationStore);
    });
}

void SettingsPopupBase::PrivacyButton_OnClick()
{
    if (IsOffline()) {
        ReportResult(ResultTypes::NoInternet);
        return;
    }
    auto privacy = Services::PrivacyManager();
    if (!privacy) return;
    Handle<SettingsPopupBase> self(this);
    // Success opens the page without touching the popup, so it works even after the popup is gone.
    // Only the failure report needs it, and is dropped without it.
    privacy->GetTermsAndPolicyURI([self](bool isSuccess, const std::string& url) {
        if (isSuccess) {
            Application::OpenURL(url);
            return;
        }
        if (SettingsPopupBase* popup = self.Get()) popup->ReportResult(ResultTypes::CannotReceiveTermsAndPolicyURL);
    });
}

// ---------------------------------------------------------------- default settings

SettingsPopupSettings::SettingsPopupSettings() : storeManager(Services::StoreManager()) {}

// Scans the catalogue afresh on each call and stops at the first match; null items are skipped.
// Without a store the answer is false.
bool SettingsPopupSettings::CanRemoveAds()
{
    if (!storeManager) return false;
    for (const auto& item : storeManager->StoreItems())
        if (item && ContainsIgnoringCase(item->Identifier(), NoAdsMarker)) return true;
    return false;
}

// The pointer is tested first, so a missing store gives false and is never dereferenced.
bool SettingsPopupSettings::CanRestorePurchases() { return storeManager && !storeManager->StoreItems().empty(); }

bool SettingsPopupSettings::IsPrivacyPolicyAvailable()
{
    // Looked up on each call, unlike the store, so a privacy manager registered after these
    // settings were built still counts.
    auto privacy = Services::PrivacyManager();
    return privacy && privacy->IsPrivacyButtonAvailable();
}

BRIM_COMPONENT(SettingsPopupBase, "Modules.Quillon")
BRIM_TYPE(SettingsPopupSettings, "Modules.Quillon")

} // namespace Modules::Quillon
