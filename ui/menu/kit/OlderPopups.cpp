/*
 * Runs a pause popup and an ability choice. The pause popup stops time and tweens while it is
 * enabled, and its toggles share one pattern: read the current state, show the opposite, store it
 * in the service if there is one, and dispatch an event. The ability popup builds buttons from its
 * settings and lets them grow one after another; a click travels from the engine button through
 * AbilityButton's signal, which adds the ability id. Both popups keep the copies they instantiate
 * and destroy them themselves, the pause popup in OnDisable and the ability popup before each
 * refill.
 */
#include "ui/menu/kit/OlderPopups.h"

#include "engine/content/Serialization.h"

#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "framework/startup/Services.h"
#include "game/combat/records/Abilities.h"
#include "game/services/core/ISoundService.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include "ui/menu/kit/internal/KitParts.h"

namespace Brimrock::Ui {

using namespace Internal;

namespace {

// The developer menu's time scale: the game's normal one.
float DeveloperTimeScale()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    // Without the service the scale is 1, so time still runs again after a pause.
    return ua ? ua->UaDebug().TimeScale() : 1.0f;
}

// The two objects are set to opposite states; either handle may be empty.
void ShowState(const Engine::Handle<Engine::GameObject>& enabled, const Engine::Handle<Engine::GameObject>& disabled,
               bool isOn)
{
    if (Engine::GameObject* on = enabled.Get()) on->SetActive(isOn);
    if (Engine::GameObject* off = disabled.Get()) off->SetActive(!isOn);
}


// Works for any event type that can be built without arguments and has an isOn field.
template <class TEvent>
void Announce(bool isOn)
{
    TEvent changed;
    changed.isOn = isOn;
    Corvel::Ioc::EventDispatcher::Dispatch(changed);
}

} // namespace

void AbilityIcon::Initialize(const std::shared_ptr<Engine::Sprite>& picture)
{
    if (Engine::Image* target = image.Get()) target->sprite = picture;
}

void PausePopup::Awake()
{
    statisticsService = Modules::General::Services::GetService<Modules::General::IStatisticsManager>();
    soundManager = Modules::General::Services::GetService<Modules::General::ISoundManager>();
}

void PausePopup::OnEnable()
{
    // OnDisable undoes both this and the tween pause, so the two methods must stay in step.
    Engine::Time::SetTimeScale(0.0f);
    Engine::Tweens::PauseAll();
    Listen(vibrationButton, vibrationListener, [this] { VibrationButton_OnClick(); });
    Listen(musicButton, musicListener, [this] { MusicButton_OnClick(); });
    Listen(soundButton, soundListener, [this] { SoundButton_OnClick(); });
}

void PausePopup::OnDisable()
{
    // The developer's scale, not the one before the popup opened.
    Engine::Time::SetTimeScale(DeveloperTimeScale());
    Engine::Tweens::PlayAll();
    // The icons are destroyed here because FillAbilities only adds to the list and never clears
    // it.
    for (const auto& icon : abilityIcons)
        if (AbilityIcon* live = icon.Get()) Engine::Destroy(live->GetGameObject());
    abilityIcons.clear();
    Unlisten(vibrationButton, vibrationListener);
    Unlisten(musicButton, musicListener);
    Unlisten(soundButton, soundListener);
}

void PausePopup::FillAbilities()
{
    AbilityIcon* iconTemplate = buttonTemplate.Get();
    if (!iconTemplate) return;
    for (const auto& ability : availableAbilities) {
        // Null entries are passed over along with the abilities marked as hidden.
        if (!ability || ability->DontShowInUse()) continue;
        AbilityIcon* icon = Engine::Instantiate(iconTemplate, buttonsRoot.Get(), false);
        icon->Initialize(ability->Image());
        abilityIcons.emplace_back(icon);
    }
}

void PausePopup::VibrationButton_OnClick()
{
    // Without the service vibration counts as on, so the click shows and announces off.
    const bool isOn = !(statisticsService ? statisticsService->IsVibrationEnabled() : true);
    ShowState(enabledVibrationObject, disabledVibrationObject, isOn);
    if (statisticsService) statisticsService->SetIsVibrationEnabled(isOn);
    Announce<Modules::Quillon::VibrationValueChanged>(isOn);
}

void PausePopup::MusicButton_OnClick()
{
    auto sound = Services::ServicesHub::Instance().SoundService();
    // Here a missing service counts as off, the reverse of vibration, so the click shows and
    // announces on. The service is fetched at each click, not kept from Awake.
    const bool isOn = !(sound && sound->IsMusicEnabled());
    ShowState(enabledMusicObject, disabledMusicObject, isOn);
    if (sound) sound->SetIsMusicEnabled(isOn);
    Announce<Modules::Quillon::MusicValueChanged>(isOn);
}

void PausePopup::SoundButton_OnClick()
{
    auto sound = Services::ServicesHub::Instance().SoundService();
    // Follows the music toggle, with the sound flag and the sound pair of objects.
    const bool isOn = !(sound && sound->IsSoundEnabled());
    ShowState(enabledSoundObject, disabledSoundObject, isOn);
    if (sound) sound->SetIsSoundEnabled(isOn);
    Announce<Modules::Quillon::SoundValueChanged>(isOn);
}

void AbilityButton::Initialize(const std::string& abilityId, const std::string& abilityName,
                               const std::string& abilityDescription, const std::shared_ptr<Engine::Sprite>& picture)
{
    if (Engine::Image* target = image.Get()) target->sprite = picture;
    id = abilityId;
    if (Engine::Text* label = name.Get()) label->text = abilityName;
    if (Engine::Text* text = description.Get()) text->text = abilityDescription;
    if (Engine::Button* target = button.Get()) {
        // The earlier listener goes first; otherwise a button initialized twice would emit its id
        // twice per click.
        if (clickListener) target->onClick.RemoveListener(clickListener);
        // The listener reads the member, not the parameter, which no longer exists when the click
        // comes.
        clickListener = target->onClick.AddListener([this] { onButtonClicked.Emit(id); });
    }
}

void AbilitiesPopup::Initialize(AbilitiesPopupSettings settings, AdsResult onAds)
{
    popupSettings = std::move(settings);
    onAdsButtonClicked = std::move(onAds);
    // The buttons must exist before PlayPopIn, which animates whatever the list holds.
    FillButtons();
    PlayPopIn();
}

void AbilitiesPopup::FillButtons()
{
    for (const auto& button : buttons)
        if (AbilityButton* live = button.Get()) Engine::Destroy(live->GetGameObject());
    buttons.clear();
    AbilityButton* abilityTemplate = buttonTemplate.Get();
    if (!abilityTemplate) return;
    // Five abilities give three buttons, and an empty list gives none. The limit counts entries,
    // so a null among the first three takes up a place.
    const std::size_t count = std::min(MaxAbilities, popupSettings.Abilities.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto& ability = popupSettings.Abilities[i];
        if (!ability) continue;
        AbilityButton* button = Engine::Instantiate(abilityTemplate, buttonsRoot.Get(), false);
        button->Initialize(ability->Id(), ability->Label(), ability->Description(), ability->Image());
        // No token is kept: the signal belongs to the button and ends with it.
        button->OnButtonClicked().Connect([this](const std::string& id) { OnAbilityClicked(id); });
        buttons.emplace_back(button);
    }
}

void AbilitiesPopup::PlayPopIn()
{
    // An earlier sequence is stopped so that two never scale buttons at the same time.
    if (popIn) popIn->Kill();
    popIn = Engine::Tweens::Sequence();
    popIn->SetUpdate(true);
    popIn->AppendInterval(PopInInterval);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        AbilityButton* button = buttons[i].Get();
        if (!button) continue;
        Engine::Transform* transform = button->GetTransform();
        // The small scale is set at once, so a button does not stand at full size while its delay
        // runs.
        transform->SetLocalScale(Engine::Vector3(PopInStartScale, PopInStartScale, PopInStartScale));
        // The delay grows with the index: 0, 0.06 and 0.12 seconds for three buttons.
        popIn->Join(Engine::TransformTweens::Scale(transform, 1.0f, PopInDuration)
                        ->SetEase(Engine::Ease::OutBack)
                        ->SetDelay(static_cast<float>(i) * PopInStagger));
    }
}

void AbilitiesPopup::OnEnable()
{
    if (Engine::Button* ads = adsButton.Get())
        ads->onClick.AddListener([this] {
            // The callback's result replaces the whole list. Without a callback the list becomes
            // empty, and the refill then removes the buttons.
            popupSettings.Abilities = onAdsButtonClicked ? onAdsButtonClicked()
                                                         : std::vector<std::shared_ptr<Data::AbilityInfo>>();
            FillButtons();
        });
}

void AbilitiesPopup::OnDisable()
{
    // OnEnable keeps no listener id, so the button is cleared of all its listeners; otherwise each
    // enabling would add one more.
    if (Engine::Button* ads = adsButton.Get()) ads->onClick.RemoveAllListeners();
}

void AbilitiesPopup::OnDestroy()
{
    // The sequence works on the buttons' transforms and must not run on after the popup is gone.
    if (popIn) popIn->Kill();
}

} // namespace Brimrock::Ui

BRIM_COMPONENT(Brimrock::Ui::AbilityIcon, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::PausePopup, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::AbilityButton, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::AbilitiesPopup, "Brimrock.Ui")
BRIM_COMPONENT(Brimrock::Ui::BossPreviewPopup, "Brimrock.Ui")
