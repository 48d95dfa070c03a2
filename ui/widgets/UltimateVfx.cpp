/*
 * Switches a particle effect by comparing the ultimate charge with its maximum on progress events;
 * Awake stores the events service and Start, which needs it, subscribes.
 */
#include "ui/widgets/UltimateVfx.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::UltimateVfx;
BRIM_COMPONENT(UltimateVfx, "Brimrock.Ui")

namespace Brimrock::Ui {

void UltimateVfx::Awake() { eventsService = Services::ServicesHub::Instance().EventsService(); }

void UltimateVfx::Start()
{
    if (!eventsService) return;
    Engine::AddTo(eventsService->CharacterUltimateEvents().UltimateProgressChanged()->Subscribe(
                      [this](const std::shared_ptr<Services::Events::UltimateInfo>& info) {
                          Engine::ParticleSystem* effect = vfx.Get();
                          if (!info || !effect) return;
                          // The raw charge is compared with its own maximum: 30 of 50 stops the
                          // effect, 50 of 50 plays it, and so does anything above.
                          if (info->Progress() >= info->MaxProgress())
                              effect->Play();
                          else
                              effect->Stop();
                      }),
                  GetGameObject());
}

} // namespace Brimrock::Ui
