/*
 * Connects the ultimate-charge and level-start events to the progress bar and the full-charge
 * effect. Awake fetches the events service and sets the bar to 0; Start decides whether the bar is
 * shown and subscribes. From then on the two handlers do the work, and the subscriptions are tied
 * to the game object.
 */
#include "ui/widgets/UltimateBar.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/services/core/ISoundService.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::UltimateBar;
BRIM_COMPONENT(UltimateBar, "Brimrock.Ui")

namespace Brimrock::Ui {

namespace {

bool IsSkillsPanelEnabled()
{
    auto ui = Data::DataHub::Instance().Ui();
    // Missing content data count as a panel that is turned off.
    return ui && ui->IsSkillsPanelEnabled();
}

bool IsManaDisabled()
{
    auto ua = Services::ServicesHub::Instance().UaService();
    // Here a missing service counts as mana being enabled, so the bar stays visible.
    return ua && ua->Gameplay().IsManaDisabled();
}

} // namespace

void UltimateBar::Awake()
{
    eventsService = Services::ServicesHub::Instance().EventsService();
    if (ProgressBar* bar = progressBar.Get()) bar->SetProgress(0.0f);
}

void UltimateBar::Start()
{
    if (!IsSkillsPanelEnabled()) {
        // Returns before subscribing, so a bar hidden for this reason never reacts to charge or
        // level events.
        GetGameObject()->SetActive(false);
        return;
    }
    if (eventsService) {
        Engine::AddTo(eventsService->CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
                          [this](const std::shared_ptr<Services::Events::UltimateInfo>& info) {
                              if (info) OnProgressChanged(*info);
                          }),
                      GetGameObject());
        Engine::AddTo(eventsService->LevelEvents().LevelStarted()->Subscribe(
                          [this](Level::LevelController*) { OnLevelStarted(); }),
                      GetGameObject());
    }
    GetGameObject()->SetActive(!IsManaDisabled());
}

void UltimateBar::OnProgressChanged(const Services::Events::UltimateInfo& info)
{
    if (info.Progress() > 0.0f) {
        if (auto sound = Services::ServicesHub::Instance().SoundService())
            sound->PlaySound(ProgressSound, Engine::Vector3::zero);
    }
    if (ProgressBar* bar = progressBar.Get()) {
        // The maximum goes first because SetProgress clamps to it: a charge of 30 out of 50 would
        // be cut to 1 if the maximum were still 1.
        bar->SetMaxProgressValue(info.MaxProgress());
        bar->SetProgress(info.Progress());
    }
    // Follows the charge in the event, not the animated fill, so the effect can appear before the
    // fill arrives.
    if (Engine::GameObject* effect = vfx.Get()) effect->SetActive(info.Progress() >= info.MaxProgress());
}

void UltimateBar::OnLevelStarted()
{
    // ResetProgress empties the bar at once, where SetProgress(0) would let it drain over
    // fillTime.
    if (ProgressBar* bar = progressBar.Get()) bar->ResetProgress();
    if (Engine::GameObject* effect = vfx.Get()) effect->SetActive(false);
}

} // namespace Brimrock::Ui
