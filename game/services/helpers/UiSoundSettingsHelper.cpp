/*
 * Clicks on the two toggles flip the switches in the sound service, which is the one source of
 * truth here: the statistics copy and the look of both buttons are read back from it. Initialize
 * has to run first, because toggling and refreshing return early while no sound service is set.
 */
#include "game/services/helpers/UiSoundSettingsHelper.h"

#include "engine/log/Debug.h"
#include "engine/rx/AddTo.h"
#include "engine/ui/Selectable.h"
#include "framework/startup/Services.h"
#include "game/services/core/ISoundService.h"

namespace Brimrock::Helpers {

namespace {

std::shared_ptr<Modules::General::IStatisticsManager> Statistics()
{
    // A missing manager is logged and returned as null, so the callers skip the copy but still
    // flip the switch and refresh.
    auto statistics = Modules::General::Services::StatisticsManager();
    if (!statistics) Engine::Debug::LogError("UiSoundSettingsHelper: the statistics manager is not registered");
    return statistics;
}

} // namespace

void UiSoundSettingsHelper::Initialize(std::shared_ptr<Services::ISoundService> service, IUiToggleButton* music,
                                       IUiToggleButton* sound, std::shared_ptr<Engine::CompositeDisposable> set)
{
    soundService = std::move(service);
    buttonMusic = music;
    buttonSound = sound;
    disposables = std::move(set);
    Subscribe(sound, &UiSoundSettingsHelper::ToggleSoundState);
    Subscribe(music, &UiSoundSettingsHelper::ToggleMusicState);
}

void UiSoundSettingsHelper::Subscribe(IUiToggleButton* button, void (UiSoundSettingsHelper::*toggle)())
{
    Engine::Button* clickable = button ? button->MainButton() : nullptr;
    if (!clickable) return;
    // The callback holds a bare this, so the disposable set must be disposed before the helper is
    // destroyed.
    auto subscription = clickable->OnClickAsObservable()->Subscribe([this, toggle](Engine::Unit) { (this->*toggle)(); });
    if (disposables) Engine::AddTo(std::move(subscription), disposables);
}

void UiSoundSettingsHelper::RefreshToggleButtons()
{
    if (!soundService) return;
    if (IUiToggleButton* music = buttonMusic.Get()) music->SetState(soundService->IsMusicEnabled());
    if (IUiToggleButton* sound = buttonSound.Get()) sound->SetState(soundService->IsSoundEnabled());
}

void UiSoundSettingsHelper::ToggleMusicState()
{
    if (!soundService) return;
    soundService->SetIsMusicEnabled(!soundService->IsMusicEnabled());
    // The state is read again after the set, so the copy matches what the service now holds.
    if (auto statistics = Statistics()) statistics->SetIsMusicEnabled(soundService->IsMusicEnabled());
    RefreshToggleButtons();
}

void UiSoundSettingsHelper::ToggleSoundState()
{
    if (!soundService) return;
    soundService->SetIsSoundEnabled(!soundService->IsSoundEnabled());
    if (auto statistics = Statistics()) statistics->SetIsSoundEnabled(soundService->IsSoundEnabled());
    RefreshToggleButtons();
}

} // namespace Brimrock::Helpers
